-- Starter database of the salon program. Dates are text yyyy-MM-dd, times hh:mm:ss.
-- Money and quantities are REAL; bill numbers, line ids and xuhao are INTEGER.

CREATE TABLE 会员信息 (
  商品折扣 REAL, 地址 TEXT, 会员类型 TEXT, 服务折扣 REAL,
  会员卡号 TEXT NOT NULL UNIQUE, 密码 TEXT, 会员姓名 TEXT, 身份证号 TEXT, 联系电话 TEXT,
  卡内金额 REAL DEFAULT 0, 起用日期 TEXT, 积分 REAL NOT NULL DEFAULT 0);

CREATE TABLE 会员类型 (会员类型 TEXT NOT NULL UNIQUE, 服务折扣 REAL, 商品折扣 REAL);

CREATE TABLE 营业记录 (
  增加积分 REAL, 标志 TEXT, id INTEGER NOT NULL UNIQUE, 营业单号 INTEGER,
  会员卡号 TEXT, 顾客姓名 TEXT, 联系电话 TEXT, 服务项目 TEXT,
  价格 REAL, 数量 REAL, 折扣 REAL, 总金额 REAL, 折后金额 REAL, 备注 TEXT,
  日期 TEXT, 时间 TEXT, 经手人 TEXT, 付款情况 TEXT, 付款方式 TEXT, 业务员 TEXT,
  补收款日期 TEXT, 补收款时间 TEXT, 补收款付款方式 TEXT, 补收款付款卡号 TEXT,
  补收款付款姓名 TEXT, 补收款经手人 TEXT);
CREATE INDEX 营业记录_单号 ON 营业记录(营业单号);
CREATE INDEX 营业记录_卡号 ON 营业记录(会员卡号);
CREATE INDEX 营业记录_日期 ON 营业记录(日期);
-- Salesperson sums: each salesperson's period is one range of this index, read alone.
CREATE INDEX 营业记录_业务员 ON 营业记录(业务员, 日期, 折后金额);
-- The debts still open, in date order, for the debt settlement's search.
CREATE INDEX 营业记录_欠款 ON 营业记录(日期) WHERE 付款情况='未付款';
-- Date plus the summed columns: a list's footer sums over a period read this index alone.
CREATE INDEX 营业记录_日期_合计 ON 营业记录(日期, 数量, 总金额, 折后金额, 增加积分);

CREATE TABLE 会员刷卡记录 (
  营业单号 TEXT, 会员卡号 TEXT, 会员姓名 TEXT, 总金额 REAL, 日期 TEXT, 时间 TEXT, 经手人 TEXT);
CREATE INDEX 会员刷卡记录_卡号 ON 会员刷卡记录(会员卡号);
CREATE INDEX 会员刷卡记录_日期 ON 会员刷卡记录(日期);
CREATE INDEX 会员刷卡记录_日期_合计 ON 会员刷卡记录(日期, 总金额);

CREATE TABLE 收款记录 (金额 REAL, 日期 TEXT, 时间 TEXT, 类别 TEXT, 经手人 TEXT);
CREATE INDEX 收款记录_日期 ON 收款记录(日期);
CREATE INDEX 收款记录_日期_合计 ON 收款记录(日期, 金额);
-- The cash report's sums per operator, each operator's period one range of this index.
CREATE INDEX 收款记录_经手人 ON 收款记录(经手人, 日期, 金额);

CREATE TABLE 充值记录 (
  会员卡号 TEXT, 姓名 TEXT, 日期 TEXT, 时间 TEXT, 充值金额 REAL, 经手人 TEXT,
  业务员 TEXT, 实收金额 REAL, 备注 TEXT);
CREATE INDEX 充值记录_卡号 ON 充值记录(会员卡号);
CREATE INDEX 充值记录_日期 ON 充值记录(日期);
CREATE INDEX 充值记录_业务员 ON 充值记录(业务员, 日期, 充值金额);
CREATE INDEX 充值记录_日期_合计 ON 充值记录(日期, 充值金额, 实收金额);

CREATE TABLE 挂失记录 (
  旧卡号 TEXT NOT NULL UNIQUE, 新卡号 TEXT, 会员姓名 TEXT, 原有金额 REAL,
  日期 TEXT, 时间 TEXT, 经手人 TEXT);
CREATE INDEX 挂失记录_新卡号 ON 挂失记录(新卡号);

CREATE TABLE 流水记录 (
  备注 TEXT, 会员卡号 TEXT, 会员姓名 TEXT, 电话 TEXT, 增减积分 REAL, 增减原因 TEXT,
  日期 TEXT, 时间 TEXT, 经手人 TEXT);
CREATE INDEX 流水记录_卡号 ON 流水记录(会员卡号);
CREATE INDEX 流水记录_日期 ON 流水记录(日期);

CREATE TABLE 服务项目 (服务项目 TEXT NOT NULL UNIQUE, 价格 REAL);

CREATE TABLE 商品管理 (
  条形码 TEXT, 商品名称 TEXT, 单位 TEXT, 进价 REAL, 售价 REAL, 数量 REAL,
  UNIQUE (条形码, 商品名称, 单位));
CREATE INDEX 商品管理_名称 ON 商品管理(商品名称, 单位);

CREATE TABLE 商品入库记录 (
  总进价 REAL, 总售价 REAL, 商品名称 TEXT, 单位 TEXT, 进价 REAL, 售价 REAL, 数量 REAL,
  日期 TEXT, 经手人 TEXT, 备注 TEXT);
CREATE INDEX 商品入库记录_日期 ON 商品入库记录(日期);
CREATE INDEX 商品入库记录_日期_合计 ON 商品入库记录(日期, 数量, 总进价, 总售价);

CREATE TABLE 商品销售记录 (
  增加积分 REAL, 条形码 TEXT, 时间 TEXT, 付款方式 TEXT, 折扣 TEXT, 折后金额 REAL,
  业务员 TEXT, 编号 TEXT, 会员卡号 TEXT, 会员姓名 TEXT, 总进价 REAL, 总售价 REAL,
  商品名称 TEXT, 单位 TEXT, 进价 REAL, 售价 REAL, 数量 REAL, 日期 TEXT, 经手人 TEXT);
CREATE INDEX 商品销售记录_编号 ON 商品销售记录(编号);
CREATE INDEX 商品销售记录_卡号 ON 商品销售记录(会员卡号);
CREATE INDEX 商品销售记录_日期 ON 商品销售记录(日期);
CREATE INDEX 商品销售记录_业务员 ON 商品销售记录(业务员, 日期, 折后金额);
CREATE INDEX 商品销售记录_日期_合计 ON 商品销售记录(日期, 总进价, 总售价, 折后金额, 增加积分);

CREATE TABLE 原料管理 (
  原料名称 TEXT, 单位 TEXT, 进价 REAL, 数量 REAL, UNIQUE (原料名称, 单位));

CREATE TABLE 原料进货记录 (
  总进价 REAL, 原料名称 TEXT, 单位 TEXT, 进价 REAL, 数量 REAL, 日期 TEXT, 经手人 TEXT, 备注 TEXT);
CREATE INDEX 原料进货记录_日期 ON 原料进货记录(日期);
CREATE INDEX 原料进货记录_日期_合计 ON 原料进货记录(日期, 数量, 总进价);

CREATE TABLE 原料支出记录 (
  编号 TEXT, 总进价 REAL, 原料名称 TEXT, 单位 TEXT, 进价 REAL, 数量 REAL,
  日期 TEXT, 经手人 TEXT, 备注 TEXT);
CREATE INDEX 原料支出记录_编号 ON 原料支出记录(编号);
CREATE INDEX 原料支出记录_日期 ON 原料支出记录(日期);
CREATE INDEX 原料支出记录_日期_合计 ON 原料支出记录(日期, 总进价);

-- 密码 holds a salted hash; the folder tool sets the administrator's (empty password).
CREATE TABLE 操作员 (操作员 TEXT NOT NULL UNIQUE, 姓名 TEXT, 密码 TEXT);

CREATE TABLE 权限清单 (
  xuhao INTEGER, bianhao TEXT, quanxianming TEXT, UNIQUE (bianhao, quanxianming));

CREATE TABLE 业务员 (业务员 TEXT NOT NULL UNIQUE);

CREATE TABLE 积分比例 (积分比例 REAL);
CREATE TABLE 允许欠款 (允许欠款 TEXT);
CREATE TABLE 小票 (店铺 TEXT, 票尾 TEXT);

INSERT INTO 积分比例 (积分比例) VALUES (1);
INSERT INTO 允许欠款 (允许欠款) VALUES ('是');
INSERT INTO 小票 (店铺, 票尾) VALUES ('Quenmar美容美发店', '谢谢惠顾！');
INSERT INTO 操作员 (操作员, 姓名, 密码) VALUES ('0001', '系统管理员', '');
