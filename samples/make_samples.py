#!/usr/bin/env python3
"""Writes the bundled samples: people.dbf and notes.csv."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# name, type letter, width
FIELDS = [("NAME", "C", 14), ("CITY", "C", 10), ("AGE", "N", 3),
          ("BORN", "D", 8), ("ACTIVE", "L", 1)]
# (deleted, values)
RECORDS = [
    (False, ["Ada Lovelace", "London", "36", "18151210", "T"]),
    (False, ["Smith, Jo", "Leeds", "7", "20170301", "F"]),
    (True, ["Old Record", "Nowhere", "99", "19000101", "F"]),
    (False, ['Bo "Ace" Li', "", "102", "19221105", "T"]),
    (False, ["  indented", "Oslo", "", "", "?"]),
]


def dbf_bytes():
    """A dBase III table: right-aligned numbers, blank padding, one deleted
    record and the 0x1A end byte."""
    record_length = 1 + sum(w for _, _, w in FIELDS)
    header_length = 32 + 32 * len(FIELDS) + 1
    out = bytearray(struct.pack("<BBBBIHH20x", 0x03, 126, 12, 22, len(RECORDS),
                                header_length, record_length))
    for name, kind, width in FIELDS:
        out += struct.pack("<11sc4xBB14x", name.encode(), kind.encode(), width, 0)
    out += b"\x0d"
    for deleted, values in RECORDS:
        out += b"*" if deleted else b" "
        for (_, kind, width), value in zip(FIELDS, values):
            text = value.rjust(width) if kind == "N" else value.ljust(width)
            out += text.encode("latin-1")
    out += b"\x1a"
    return bytes(out)


# Quotes, a doubled quote, a comma between quotes, empty fields, an empty
# line and every kind of line end.
CSV = (b'id,name,note\r\n'
       b'1,"Ada","said ""hi"""\r\n'
       b'2,Bo,\n'
       b'\n'
       b'3,,"a, b"\r'
       b'4,"Cy",last line without a line end')


def main():
    with open(os.path.join(HERE, "people.dbf"), "wb") as f:
        f.write(dbf_bytes())
    with open(os.path.join(HERE, "notes.csv"), "wb") as f:
        f.write(CSV)


if __name__ == "__main__":
    main()
