// Small builders the windows share, so that a field, a button or a row of them looks and behaves
// the same wherever it stands. Object names are set here only because the callers pass them.
#pragma once
#include <initializer_list>

class QDateEdit;
class QHBoxLayout;
class QPushButton;
class QString;
class QWidget;

namespace salon {

// A date field: yyyy-MM-dd with a calendar. A minimumWidth of 0 leaves the width to the layout.
QDateEdit *makeDateField(QWidget *parent, const char *objectName, int minimumWidth = 0);

// A push button that Enter in a field never presses (not an auto-default button), at least
// minimumWidth wide when that is given.
QPushButton *makeButton(QWidget *parent, const char *objectName, const QString &text, int minimumWidth = 0);

// A row of buttons centred between two stretches, spacing apart where that is given.
QHBoxLayout *centredButtonRow(std::initializer_list<QPushButton *> buttons, int spacing = 0);

} // namespace salon
