#!/usr/bin/env python3
"""Writes the files the cursorcat tests read (tests/cli/files/) and the
output expected for some of them. The files are committed."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
FILES = os.path.join(HERE, "files")


def dbf(fields, records, driver=0, header_length=None, record_length=None,
        end=b"\x1a", version=0x03):
    """A dBase table, dBase III unless the version byte says otherwise;
    fields are (name, width) for character fields or (name, width, type),
    records are (deleted, values) with the values as bytes."""
    fields = [(f[0], f[1], f[2] if len(f) > 2 else "C") for f in fields]
    if record_length is None:
        record_length = 1 + sum(f[1] for f in fields)
    if header_length is None:
        header_length = 32 + 32 * len(fields) + 1
    out = bytearray(struct.pack("<BBBBIhh17xB2x", version, 126, 12, 22,
                                len(records), header_length, record_length,
                                driver))
    for name, width, kind in fields:
        out += struct.pack("<11sc4xBB14x", name.encode(), kind.encode(), width, 0)
    out += b"\x0d"
    out += b"\0" * (header_length - len(out))
    for deleted, values in records:
        out += b"*" if deleted else b" "
        for (_, width, _), value in zip(fields, values):
            out += value.ljust(width)
    return bytes(out) + end


def write(name, data):
    with open(os.path.join(FILES, name), "wb") as f:
        f.write(data)


CITIES = [(False, [b"Ada", "K\u00f6ln".encode("cp1252")]),
          (False, [b"Bo", "S\u00e3o Paulo".encode("cp1252")])]
FIELDS = [("NAME", 6), ("CITY", 10)]

# cp1252 text named by the language-driver byte 0x03.
write("cp1252_driver.dbf", dbf(FIELDS, CITIES, driver=0x03))
# The same bytes with no code page named anywhere.
write("no_codepage.dbf", dbf(FIELDS, CITIES))
# cp1251 text named by a .cpg file beside the table.
write("cpg_named.dbf", dbf([("WORD", 8)], [(False, ["\u041f\u0440\u0438".encode("cp1251")])]))
write("cpg_named.cpg", b"1251\r\n")
# UTF-8 text in a table naming no code page.
write("utf8.dbf", dbf(FIELDS, [(False, [b"Ada", "K\u00f6ln".encode("utf-8")])]))

# A table that ends inside its third record, and one that ends on its
# last record with no 0x1A (nothing lost).
whole = dbf(FIELDS, CITIES + [(False, [b"Cy", b"Rome"])], end=b"")
write("ends_in_record.dbf", whole[:-5])
write("no_end_byte.dbf", whole)
# Headers the reader refuses, one reason each.
write("record_length_0.dbf", dbf(FIELDS, CITIES, record_length=0))
write("header_length_8.dbf", dbf(FIELDS, CITIES, header_length=8))
write("field_past_record.dbf", dbf(FIELDS, CITIES, record_length=12))
write("short_header.dbf", b"\x03\x7e\x0c\x16")
fields_300 = [("F%d" % i, 1) for i in range(300)]
write("field_list_past_8192.dbf", dbf(fields_300, []))

# Rows that end at a line of 9000 bytes, line 5 of 7.
write("long_line.csv", b"a,b\r\nc\n\nd" + b"\n" + b"x" * 9000 + b"\nafter\nlast\n")
# Line 2 of 585 fields and line 4 of 200, each cut to 128.
write("wide_rows.csv", b"a,b\n" + b",".join(b"f%d" % i for i in range(585)) +
      b"\nc\n" + b",".join(b"g%d" % i for i in range(200)) + b"\n")
# Bytes that are not UTF-8 in a CSV file.
write("latin1.csv", "caf\u00e9,na\u00efve\n".encode("latin-1"))

# A Visual FoxPro table (version 0x30) of binary fields: integer,
# currency, datetime, double, 4-byte memo and general pointers,
# _NullFlags. Their bytes are no cp1252 text (0x81, 0x8D, 0x8F, 0x90 are
# not defined in it) and one ends in a space, which the cursor drops. No
# byte needs CSV quotes, so the CSV output is the raw bytes.
FOXPRO_FIELDS = [("NAME", 4), ("COUNT", 4, "I"), ("PRICE", 8, "Y"),
                 ("STAMP", 8, "T"), ("RATIO", 8, "B"), ("NOTES", 4, "M"),
                 ("PHOTO", 4, "G"), ("_NullFlags", 1, "0")]
FOXPRO_ROWS = [
    [b"Ada", b"\x01\x02\x03\x20", b"\x40\xe2\x01\x01\x01\x01\x01\x01",
     b"\x59\x68\x25\x01\x80\xee\x36\x02", b"\x01\x01\x01\x01\x01\x01\xf8\x3f",
     b"\x08\x01\x01\x01", b"\x81\x8d\x8f\x90", b"\x01"],
    [b"Bo", b"    ", b"\x01" * 8, b"\x02" * 8, b"\x03" * 8, b"\x04" * 4,
     b"\x05" * 4, b"\x02"],
]
foxpro = dbf(FOXPRO_FIELDS, [(False, r) for r in FOXPRO_ROWS], driver=0x03,
             version=0x30)
write("foxpro_binary.dbf", foxpro)


def expect(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


# JSON: the text as it is, each binary field as the hex of all its bytes.
def json_line(values):
    return b"[" + b",".join(b'"' + v + b'"' for v in values) + b"]\n"


expect("foxpro_binary.jsonl", json_line([f[0].encode() for f in FOXPRO_FIELDS]) +
       b"".join(json_line([v.hex().encode() if f[2:] else v
                           for f, v in zip(FOXPRO_FIELDS, row)])
                for row in FOXPRO_ROWS))
# CSV: every value's bytes as the cursor gives them, trailing spaces dropped.
expect("foxpro_binary.csv", b"".join(
    b",".join(v.rstrip(b" ") for v in row) + b"\n"
    for row in [[f[0].encode() for f in FOXPRO_FIELDS]] + FOXPRO_ROWS))
# dBase III+ (0x83) and dBase IV (0x8B) memo and binary fields hold their
# block numbers as digits: text.
write("dbase_memo_numbers.dbf", dbf(
    [("NAME", 4), ("MEMO", 10, "M"), ("BLOB", 10, "B")],
    [(False, [b"Ada", b"         8", b"        12"])], version=0x83))
# Hebrew with vowel points, named cp1255 by the language-driver byte 0x7D:
# each letter decodes on its own, whatever mark follows it.
HEBREW = "\u05e9\u05c1\u05b8\u05dc\u05d5\u05b9\u05dd"
write("cp1255_driver.dbf", dbf([("WORD", 10)], [(False, [HEBREW.encode("cp1255")])],
                               driver=0x7D))
expect("cp1255_driver.jsonl", ('["WORD"]\n["%s"]\n' % HEBREW).encode("utf-8"))
# A .cpg beside its table: with a UTF-8 byte-order mark and NUL padding,
# under an extension in mixed case; one saying UTF-8 against a language
# driver that names cp1252; one naming no character set cursorcat knows.
write("cpg_padded.dbf", dbf([("WORD", 8)], [(False, ["\u041f\u0440\u0438".encode("cp1251")])]))
write("cpg_padded.Cpg", b"\xef\xbb\xbf1251 \0\0\0")
write("cpg_utf8.dbf", dbf(FIELDS, [(False, [b"Ada", "K\u00f6ln".encode("utf-8")])], driver=0x03))
write("cpg_utf8.CPG", b"UTF-8")
write("cpg_unknown.dbf", dbf(FIELDS, CITIES))
write("cpg_unknown.cpg", b"Klingon\n")
# A value holding a CR, which CSV output must quote.
write("cr_value.dbf", dbf([("NOTE", 5)], [(False, [b"a\rb"])]))
# A table whose header length runs past the end of the file.
write("ends_in_header.dbf", dbf(FIELDS, [], header_length=200)[:32 + 64 + 1])
# A 128-byte line of 129 fields, the shortest that is cut.
write("wide_short_line.csv", b"," * 128 + b"\nnext\n")


def dbase7(version, fields, records):
    """A dBase 7 table: a 68-byte header (the language driver's name at
    byte 32) and 48-byte field descriptors of character fields."""
    record_length = 1 + sum(w for _, w in fields)
    header_length = 68 + 48 * len(fields) + 1
    out = bytearray(struct.pack("<BBBBIhh17xB2x32s4x", version, 126, 12, 22,
                                len(records), header_length, record_length,
                                0x57, b"DB win ANSI"))
    for name, width in fields:
        out += struct.pack("<32scBB13x", name.encode(), b"C", width, 0)
    out += b"\x0d"
    for values in records:
        out += b" " + b"".join(v.ljust(w) for (_, w), v in zip(fields, values))
    return bytes(out) + b"\x1a"


def dbase2(fields, records):
    """A dBase II table: an 8-byte header and 16-byte field descriptors in
    a 521-byte header, records after it."""
    record_length = 1 + sum(w for _, w in fields)
    out = bytearray(struct.pack("<BHBBBh", 0x02, len(records), 12, 24, 126,
                                record_length))
    address = 1
    for name, width in fields:
        out += struct.pack("<11scBHB", name.encode(), b"C", width, address, 0)
        address += width
    out += b"\x0d"
    out += b"\0" * (521 - len(out))
    for values in records:
        out += b" " + b"".join(v.ljust(w) for (_, w), v in zip(fields, values))
    return bytes(out) + b"\x1a"


# Tables of the versions whose descriptors are not 32 bytes long, with
# short field names and with long ones.
PEOPLE = [[b"Ada", b"London"], [b"Bo", b"Oslo"]]
for version, name in ((0x04, "dbase7"), (0x8C, "dbase7_memo")):
    write(name + "_short.dbf", dbase7(version, [("NAME", 6), ("CITY", 8)], PEOPLE))
    write(name + "_long.dbf", dbase7(version, [("CUSTOMER_NAME", 6),
                                               ("CUSTOMER_CITY", 8)], PEOPLE))
write("dbase2_short.dbf", dbase2([("NAME", 6), ("CITY", 8)], PEOPLE))
write("dbase2_long.dbf", dbase2([("CUSTOMERNAM", 6), ("CUSTOMERCIT", 8)], PEOPLE))
# Files read whole through a pipe, a FIFO or with reads made to fail: a
# table of 1000 numbered 20-byte records (20 KB) and 3000 lines of 11
# bytes, each more than a few of the plug-ins' 8192-byte reads.
write("numbered.dbf", dbf([("N", 19)], [(i % 7 == 3, [b"%d" % i]) for i in range(1000)]))
write("lines.csv", b"".join(b"row%04d,va\n" % i for i in range(3000)))
# Lines a standard CSV reader reads otherwise: line 2 a comma inside
# quotes, lines 4 and 5 a line end inside quotes (CR LF, then LF), and
# between them quotes that both read the same.
write("quoting.csv", b'a,b\n"x,y",z\n"""q""",""\n"p\r\nq\nr",s\nt,"u"\n')
# A table one byte longer than its last whole record, the byte no 0x1A;
# a file of one byte; tables whose records are 1 byte long (the deleted
# flag alone), where each byte after the header is a record, the 0x1A end
# byte too: one live record, one deleted, then the end byte, a third row.
write("one_byte_left.dbf", whole + b" ")
write("one_byte.dbf", b"\x03")
write("records_of_1_byte.dbf", dbf([], [(False, []), (True, [])]))
# Quotes a standard reader keeps and the rows drop, on lines 2 and 4; line
# 3 holds quotes both readers take alike. One such line alone.
write("dropped_quotes.csv", b'name,lat,height\nAda,37.8"N,5\' 11"\n"Bo","x""y",""z\n'
      b'a""b,"c"d"e,f\n')
write("dropped_quote.csv", b'height\n5\' 11"\n')
# Byte-order marks: UTF-8 before a quoted first field, which the rows keep
# in its value; UTF-16 and UTF-32 files, which the plug-in reads as bytes.
write("bom_utf8.csv", b'\xef\xbb\xbf"name",n\nAda,1\n')
for name, codec, mark in [("utf16le", "utf-16-le", b"\xff\xfe"),
                          ("utf16be", "utf-16-be", b"\xfe\xff"),
                          ("utf32le", "utf-32-le", b"\xff\xfe\0\0"),
                          ("utf32be", "utf-32-be", b"\0\0\xfe\xff")]:
    write("bom_%s.csv" % name, mark + "name,n\nAda,1\n".encode(codec))
# Tables whose records are not what the header says: four records, one
# deleted, then the 0x1A end byte and zero bytes that make three more
# whole records (the cursor reads them as rows); a header that states 5
# records for 2.
FOUR = [(False, [b"Ada", b"Rome"]), (True, [b"Bo", b"Oslo"]),
        (False, [b"Cy", b"Lima"]), (False, [b"Di", b"Kyiv"])]
write("past_end_byte.dbf", dbf(FIELDS, FOUR) + b"\0" * (3 * 17 - 1))
stated = bytearray(dbf(FIELDS, CITIES))
stated[4:8] = struct.pack("<I", 5)
write("count_mismatch.dbf", bytes(stated))
# A CSV file beginning with a UTF-8 byte-order mark, with each line end.
write("bom_line_ends.csv", b"\xef\xbb\xbfa,b\r\nc\n\nd,e,f\rg")
# Headers the reader refuses that still tell their facts: a record length
# of 9000, and a file that ends inside its second field descriptor.
write("record_length_9000.dbf", dbf(FIELDS, CITIES, record_length=9000))
write("field_list_cut.dbf", dbf(FIELDS, CITIES)[:32 + 32 + 10])
# Header bytes that are no text and no date: the update date 2026-13-32, a
# field name with the byte 0xC9 (no UTF-8; cp1252 reads it as a letter)
# and a field whose type byte is NUL.
odd = bytearray(dbf([("NAMX", 4), ("KIND", 3)], [(False, [b"Ada", b"x"])]))
odd[2:4] = bytes([13, 32])
odd[32 + 3] = 0xC9
odd[64 + 11] = 0
write("odd_header.dbf", bytes(odd))
# Update dates around February 29 (leap years by 4, 100 and 400) and a
# day 0: the bytes are the year from 1900, the month and the day.
for year, month, day in ((2024, 2, 29), (2000, 2, 29), (2025, 2, 29), (2100, 2, 29),
                         (2026, 4, 0)):
    dated = bytearray(dbf(FIELDS, CITIES))
    dated[1:4] = bytes([year - 1900, month, day])
    write("date_%04d_%02d_%02d.dbf" % (year, month, day), bytes(dated))
