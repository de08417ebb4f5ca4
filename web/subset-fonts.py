"""Cuts the game's fonts down to the characters the game draws, for the page's download.

Only the font files are written (the licence stays beside the originals, which the page also
ships). The characters are read from kGameCharacters in the font header, so the page always carries
every glyph the game builds into its atlases; outlines, metrics and kerning of those glyphs stay
as they are, so the atlases come out the same.

usage: subset-fonts.py FONT_HEADER SOURCE_FONTS_DIR OUT_DIR
"""

import ast
import pathlib
import re
import subprocess
import sys


def game_characters(header):
    text = pathlib.Path(header).read_text(encoding="utf-8")
    found = re.search(r"kGameCharacters\s*=\s*((?:\s*\"(?:[^\"\\]|\\.)*\")+)\s*;", text)
    if not found:
        sys.exit("subset-fonts: no kGameCharacters in %s" % header)
    pieces = re.findall(r"\"((?:[^\"\\]|\\.)*)\"", found.group(1))
    # C++'s \", \\ and \uXXXX read the same as in a Python literal.
    return "".join(ast.literal_eval('"%s"' % piece) for piece in pieces)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__.strip().splitlines()[-1])
    header, source, out = sys.argv[1:]
    out = pathlib.Path(out)
    out.mkdir(parents=True, exist_ok=True)
    codepoints = ",".join("U+%04X" % ord(c) for c in sorted(set(game_characters(header))))
    for font in sorted(pathlib.Path(source).glob("*.ttf")):
        subprocess.run(["pyftsubset", str(font), "--unicodes=" + codepoints,
                        "--output-file=" + str(out / font.name), "--layout-features=*",
                        "--no-hinting", "--notdef-outline"], check=True)


if __name__ == "__main__":
    main()
