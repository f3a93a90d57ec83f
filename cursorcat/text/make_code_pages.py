#!/usr/bin/env python3
"""Writes cursorcat/text/code_pages.cpp: the conversion table of every character set
cursorcat decodes from, and every name it accepts for each.

The tables come from Python's codecs, which follow the published mapping
files, so every build of cursorcat decodes the same bytes the same way,
whatever converters its system has. Run it again after changing the list
below and commit both files:

    python3 cursorcat/text/make_code_pages.py

With --check it writes nothing and fails when the committed file is not
what it would write.
"""
import codecs
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUTPUT = os.path.join(HERE, "code_pages.cpp")

UNDEFINED = 0xFFFF  # a byte or a pair that stands for no character


def numbered(n):
    """The names a code page goes by through its number alone, as people,
    .cpg files and other tools write them: cp1252, 1252, and windows-1252,
    ANSI 1252 for the Windows pages, IBM850 for the DOS ones."""
    names = [f"cp{n}", f"{n}"]
    if n < 870:
        names.append(f"ibm{n}")
    elif n < 10000:
        names += [f"windows-{n}", f"ansi {n}", f"ansi_{n}"]
    return names


def iso8859(part, number):
    """The names of ISO-8859 part `part`, Windows code page `number`."""
    return [f"cp{number}", f"{number}",
            f"iso-8859-{part}", f"iso8859-{part}", f"iso_8859-{part}",
            f"iso8859_{part}", f"8859_{part}", f"8859-{part}", f"8859{part}"]


# Windows code page number, the name messages show, the Python codec, and
# further names. The tables of the double-byte pages are those of Windows
# (GBK is code page 936, of which GB2312 is a part; Big5 is 950).
PAGES = [(n, f"cp{n}", f"cp{n}", []) for n in (
    437, 737, 850, 852, 857, 860, 861, 863, 865, 866, 874,
    1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258)] + [
    (932, "cp932", "cp932", ["shift_jis", "shift-jis", "sjis", "ms_kanji",
                             "windows-31j"]),
    (936, "cp936", "gbk", ["gbk", "gb2312", "euc-cn"]),
    (949, "cp949", "cp949", ["euc-kr", "uhc", "ks_c_5601-1987"]),
    (950, "cp950", "cp950", ["big5", "big-5"]),
    (10000, "MACINTOSH", "mac_roman", ["macintosh", "mac", "macroman",
                                       "x-mac-roman"]),
    (10007, "MAC-CYRILLIC", "mac_cyrillic", ["mac-cyrillic", "maccyrillic",
                                             "x-mac-cyrillic"]),
    (10029, "MAC-CENTRALEUROPE", "mac_latin2", ["mac-centraleurope",
                                                "maccentraleurope", "x-mac-ce"]),
    (20866, "KOI8-R", "koi8_r", ["koi8-r", "koi8r"]),
    (21866, "KOI8-U", "koi8_u", ["koi8-u", "koi8u"]),
    (28591, "latin1", "iso8859_1", ["latin1", "latin-1", "l1"]),
    (28592, "ISO-8859-2", "iso8859_2", ["latin2", "latin-2", "l2"]),
    (28593, "ISO-8859-3", "iso8859_3", ["latin3", "latin-3", "l3"]),
    (28594, "ISO-8859-4", "iso8859_4", ["latin4", "latin-4", "l4"]),
    (28595, "ISO-8859-5", "iso8859_5", []),
    (28596, "ISO-8859-6", "iso8859_6", []),
    (28597, "ISO-8859-7", "iso8859_7", []),
    (28598, "ISO-8859-8", "iso8859_8", []),
    (28599, "ISO-8859-9", "iso8859_9", ["latin5", "latin-5", "l5"]),
    (28603, "ISO-8859-13", "iso8859_13", ["latin7", "latin-7", "l7"]),
    (28605, "ISO-8859-15", "iso8859_15", ["latin9", "latin-9"]),
]

# Where a codec goes beyond its published mapping file, the file wins:
# cp932 gives 0x80, 0xA0 and 0xFD-0xFF code points of its own (private use
# for four of them) where CP932.TXT leaves them undefined, and the gbk
# codec lacks the euro sign that CP936.TXT puts at 0x80.
SINGLE_BYTE_FIXES = {
    932: {0x80: UNDEFINED, 0xA0: UNDEFINED, 0xFD: UNDEFINED,
          0xFE: UNDEFINED, 0xFF: UNDEFINED},
    936: {0x80: 0x20AC},
}

UTF8_NAMES = ["utf-8", "utf8", "cp65001", "65001"]


def code_point(codec, data):
    """The one BMP code point data decodes to, or UNDEFINED."""
    try:
        text = data.decode(codec)
    except UnicodeDecodeError:
        return UNDEFINED
    assert len(text) == 1 and ord(text) < UNDEFINED, (codec, data)
    return ord(text)


def page_names(number, name, extra):
    """Every lower-case name of a page, its message name first, once each."""
    part = {28591: 1, 28592: 2, 28593: 3, 28594: 4, 28595: 5, 28596: 6,
            28597: 7, 28598: 8, 28599: 9, 28603: 13, 28605: 15}.get(number)
    names = [name.lower()] + extra
    names += iso8859(part, number) if part else numbered(number)
    return list(dict.fromkeys(names))


def single_bytes(number, codec):
    """The code point of each byte alone."""
    table = [code_point(codec, bytes([b])) for b in range(256)]
    for byte, value in SINGLE_BYTE_FIXES.get(number, {}).items():
        table[byte] = value
    return table


def trail_ranges(codec):
    """For each lead byte (one the codec takes for no character alone): the
    first and last trail byte of its pairs and the code point of every pair
    between them."""
    ranges = []
    for lead in range(256):
        points = [UNDEFINED] * 256
        if code_point(codec, bytes([lead])) == UNDEFINED:
            points = [code_point(codec, bytes([lead, t])) for t in range(256)]
        trails = [t for t in range(256) if points[t] != UNDEFINED]
        if trails:
            ranges.append((trails[0], trails[-1], points[trails[0]:trails[-1] + 1]))
        else:
            ranges.append(None)
    return ranges


def rows(values, per_line=12, fmt="0x{:04X}"):
    """Values as lines of a C array body."""
    items = [fmt.format(v) for v in values]
    return "\n".join("    " + ", ".join(items[i:i + per_line]) + ","
                     for i in range(0, len(items), per_line))


def c_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def main():
    out = ["// Generated by cursorcat/text/make_code_pages.py from Python's codecs; do not edit.",
           "// The conversion table and the accepted names of each character set.",
           '#include "code_pages.h"', "", "namespace cursorcat {", "",
           "namespace {", ""]
    entries = []
    for number, name, codec, extra in PAGES:
        codecs.lookup(codec)
        singles = single_bytes(number, codec)
        ident = f"k{number}"
        out.append(f"const char *const {ident}Names[] = {{")
        out.append("    " + ", ".join(c_string(n) for n in page_names(number, name, extra))
                   + ", nullptr};")
        out.append(f"const uint16_t {ident}Bytes[256] = {{")
        out.append(rows(singles))
        out.append("};")
        trails, pairs = "nullptr", "nullptr"
        ranges = trail_ranges(codec)
        if any(ranges):
            spans, points = [], []
            for r in ranges:
                if r is None:
                    spans.append("{1, 0, 0}")
                    continue
                first, last, values = r
                assert len(points) + len(values) < 1 << 16
                spans.append(f"{{0x{first:02X}, 0x{last:02X}, {len(points)}}}")
                points += values
            out.append(f"const TrailRange {ident}Trails[256] = {{")
            out.append(rows(spans, per_line=4, fmt="{}"))
            out.append("};")
            out.append(f"const uint16_t {ident}Pairs[{len(points)}] = {{")
            out.append(rows(points))
            out.append("};")
            trails, pairs = f"{ident}Trails", f"{ident}Pairs"
        out.append("")
        entries.append(f"    {{{number}, {c_string(name)}, {ident}Names, {ident}Bytes, "
                       f"{trails}, {pairs}}},")
    out.append("const char *const kUtf8Names[] = {"
               + ", ".join(c_string(n) for n in UTF8_NAMES) + ", nullptr};")
    out += ["", "}  // namespace", "",
            "const CodePageTable kCodePageTables[] = {",
            '    {65001, "UTF-8", kUtf8Names, nullptr, nullptr, nullptr},']
    out += entries
    out += ["};", "const size_t kCodePageTableCount =",
            "    sizeof kCodePageTables / sizeof kCodePageTables[0];", "",
            "}  // namespace cursorcat", ""]
    text = "\n".join(out)
    if "--check" in sys.argv[1:]:
        with open(OUTPUT, encoding="ascii", newline="\n") as f:
            if f.read() != text:
                sys.exit(f"{OUTPUT} is not what make_code_pages.py writes: "
                         "run it and commit both")
        return
    with open(OUTPUT, "w", encoding="ascii", newline="\n") as f:
        f.write(text)


if __name__ == "__main__":
    main()
