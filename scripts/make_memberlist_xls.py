#!/usr/bin/python3
"""Writes resources/defaults/MemberList.xls, the member spreadsheet template.

An Excel 97-2003 workbook with one sheet: the 14 column titles in the first row and one example
member in the second. Needs Debian's python3-xlwt. The result is committed; run this again only
when the template changes:  /usr/bin/python3 scripts/make_memberlist_xls.py
"""
import os
import sys

import xlwt

SHEET = "名片导入模板"
TITLES = ["单位", "姓名", "部门", "头衔一", "头衔二", "头衔三", "地址", "邮编", "电话", "传真",
          "手机一", "手机二", "邮箱", "网址"]
EXAMPLE = ["示例科技有限公司", "张三", "市场部", "市场总监", "高级经济师", "",
           "北京市海淀区示例路1号", "100000", "010-12345678", "010-12345679",
           "13800000000", "", "zhangsan@example.com", "www.example.com"]


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "resources", "defaults",
        "MemberList.xls")
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet(SHEET)
    bold = xlwt.easyxf("font: bold on")
    text = xlwt.easyxf(num_format_str="@")  # postcode, numbers: kept as text
    for col, title in enumerate(TITLES):
        sheet.write(0, col, title, bold)
        sheet.write(1, col, EXAMPLE[col], text)
        sheet.col(col).width = 256 * (24 if title in ("单位", "地址", "邮箱") else 14)
    book.save(out)


if __name__ == "__main__":
    main()
