#!/usr/bin/env python3
"""Cuts the face the program's Chinese texts are drawn from down to the
characters of the program's own texts, at build time:

  textface.py OUT_DIR TEXT_FILE...

The system's CJK face is mapped whole once a Chinese text is drawn (some
3 MB resident of a 5 MB file), though the program's own texts draw some 400
of its characters. The face fontconfig gives first for them, in the forms'
family, is cut to the characters of the text files (pyftsubset, Debian's
fonttools), every table that shapes, hints or measures a glyph kept as it
is, and renamed ("Quzmar Texts CJK", OUT_DIR/texts-cjk.ttf). The program
adds it to fontconfig with the rule of OUT_DIR/texts-cjk.conf: wherever
fontconfig lists the system's face for a family, this one comes just ahead
of it, so each character of the program's texts is drawn from the same glyph
as before, and any other (a macro name the user typed) from the system's
face as before. Where the system's language is one that the system's face
supports and the faces ahead of it do not (Chinese, Japanese), fontconfig
puts that face first for every text: the program then draws from it whole,
as before.
"""

import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

FAMILY = "Quzmar Texts CJK"
# The family the forms give the texts (fontconfig has no such face and sorts
# the system's faces for it).
FORMS_FAMILY = "微软雅黑"


# The toolkit hints glyphs lightly, which FreeType does with its auto-hinter:
# it measures a face's blue zones on these characters (its CJK top and bottom
# strings) and its stems on 田. Kept in the face, they are measured on the
# same glyphs, and every glyph is hinted as in the whole face.
HINTER_CHARS = ("他们你來們到和地对對就席我时時會来為能舰說说这這齊军同已愿既星是景民照现現理用置要軍那配里開雷露面顾"
                "个为人他以们你來個們到和大对對就我时時有来為要說说主些因它想意理生當看着置者自著裡过还进進過道還里面田")


def is_cjk(c):
    """Han, its signs and forms."""
    o = ord(c)
    return 0x2E80 <= o <= 0x9FFF or 0xF900 <= o <= 0xFAFF or 0xFF00 <= o <= 0xFFEF


def code_points(charset):
    """The characters of fontconfig's charset ("4e00-4e01 4e03 ...")."""
    points = set()
    for part in charset.split():
        first, _, last = part.partition("-")
        points.update(map(chr, range(int(first, 16), int(last or first, 16) + 1)))
    return points


def source_face(chars):
    """(file, face index, family) of the first face fontconfig sorts for the
    forms' family that has every CJK character of the texts."""
    out = subprocess.run(["fc-match", "-s", FORMS_FAMILY, "-f", "%{file}\t%{index}\t%{family[0]}\t%{charset}\n"],
                         check=True, capture_output=True, text=True).stdout
    for row in out.splitlines():
        fields = row.split("\t")
        if len(fields) == 4 and code_points(fields[3]).issuperset(chars):
            return fields[0], int(fields[1]), fields[2]
    sys.exit("textface: no installed face has the texts' Chinese characters (scripts/setup.sh installs one)")


def rename(font, work, source_family):
    """Gives the face its own family in every name record that names one."""
    names = os.path.join(work, "name.ttx")
    subprocess.run(["ttx", "-q", "-t", "name", "-o", names, font], check=True)
    tree = ET.parse(names)
    for record in tree.iter("namerecord"):
        number = int(record.get("nameID"))
        if number in (1, 3, 4, 16, 18):
            record.text = FAMILY
        elif number == 6:
            record.text = FAMILY.replace(" ", "")
        elif number == 10:
            record.text = "The characters of a program's own texts, cut from %s." % source_family
    tree.write(names, encoding="utf-8", xml_declaration=True)
    renamed = font + ".renamed"
    subprocess.run(["ttx", "-q", "-m", font, "-o", renamed, names], check=True)
    return renamed


def main():
    out_dir, text_files = sys.argv[1], sys.argv[2:]
    text = ""
    for path in text_files:
        with open(path, encoding="utf-8") as f:
            text += f.read()
    chars = set(text + HINTER_CHARS) - {"\n", "\r", "\t"}
    path, index, family = source_face({c for c in chars if is_cjk(c)})
    os.makedirs(out_dir, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="textface.") as work:
        listed = os.path.join(work, "chars.txt")
        with open(listed, "w", encoding="utf-8") as f:
            f.write("".join(sorted(chars)))
        cut = os.path.join(work, "cut.ttf")
        # What shapes, hints or measures a glyph stays as it was: every layout
        # feature, the hinting, the bounds and Unicode ranges of the headers.
        subprocess.run(["pyftsubset", path, "--font-number=%d" % index, "--text-file=" + listed,
                        "--output-file=" + cut, "--layout-features=*", "--name-IDs=*", "--name-languages=*",
                        "--name-legacy", "--notdef-outline", "--legacy-kern", "--no-prune-unicode-ranges",
                        "--no-recalc-bounds", "--no-recalc-average-width",
                        # FontForge's time stamp, which nothing reads.
                        "--drop-tables+=FFTM"], check=True)
        os.replace(rename(cut, work, family), os.path.join(out_dir, "texts-cjk.ttf"))
    with open(os.path.join(out_dir, "texts-cjk.conf"), "w", encoding="utf-8") as f:
        f.write("""<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<!-- Written by tools/textface/textface.py: texts-cjk.ttf holds the characters
     of the program's texts, cut from %(family)s (%(file)s, face %(index)d). -->
<fontconfig>
  <match target="pattern">
    <test name="family"><string>%(family)s</string></test>
    <edit name="family" mode="prepend" binding="same"><string>%(face)s</string></edit>
  </match>
</fontconfig>
""" % {"family": family, "file": os.path.basename(path), "index": index, "face": FAMILY})


if __name__ == "__main__":
    main()
