#!/usr/bin/env python3
"""Writes the files the cursorcat tests read (tests/cli/files/) and the
output expected for some of them. The files are committed."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
FILES = os.path.join(HERE, "files")


def dbf(fields, records, driver=0, header_length=None, record_length=None,
        end=b"\x1a"):
    """A dBase III table of character fields; records are (deleted, values)
    with the values as bytes."""
    if record_length is None:
        record_length = 1 + sum(w for _, w in fields)
    if header_length is None:
        header_length = 32 + 32 * len(fields) + 1
    out = bytearray(struct.pack("<BBBBIhh17xB2x", 0x03, 126, 12, 22,
                                len(records), header_length, record_length,
                                driver))
    for name, width in fields:
        out += struct.pack("<11sc4xBB14x", name.encode(), b"C", width, 0)
    out += b"\x0d"
    out += b"\0" * (header_length - len(out))
    for deleted, values in records:
        out += b"*" if deleted else b" "
        for (_, width), value in zip(fields, values):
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

# Files read whole through a pipe, a FIFO or with reads made to fail: a
# table of 1000 numbered 20-byte records (20 KB) and 3000 lines of 11
# bytes, each more than a few of the plug-ins' 8192-byte reads.
write("numbered.dbf", dbf([("N", 19)], [(i % 7 == 3, [b"%d" % i]) for i in range(1000)]))
write("lines.csv", b"".join(b"row%04d,va\n" % i for i in range(3000)))
# Lines a standard CSV reader reads otherwise: line 2 a comma inside
# quotes, lines 4 and 5 a line end inside quotes (CR LF, then LF), and
# between them quotes that both read the same.
write("quoting.csv", b'a,b\n"x,y",z\n"""q""",""\n"p\r\nq\nr",s\nt,"u"\n')
