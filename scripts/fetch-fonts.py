#!/usr/bin/python3
"""Reproduces data/fonts/ from the Debian and npm packages the built-in faces come from.

  scripts/fetch-fonts.py            fetch, rebuild data/fonts/*.ttf and check them against manifest.tsv
  scripts/fetch-fonts.py --write    the same, then rewrite manifest.tsv with the hashes found
  scripts/fetch-fonts.py --check    only hash the files in data/fonts/ against manifest.tsv

Needs apt-get (Debian 12 sources), npm, python3-fonttools and python3-brotli. Packages are fetched into
a scratch folder (apt-get download / npm pack), never installed. Every conversion saves without touching
the head timestamps, so the output is byte-for-byte repeatable.
"""

import argparse
import glob
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "data", "fonts")
MANIFEST = os.path.join(OUT, "manifest.tsv")

DEB = {
    "fonts-inter-variable": "4.0~beta7+ds-1",
    "fonts-crosextra-carlito": "20220224-1",
    "fonts-crosextra-caladea": "20200211-1",
    "fonts-liberation2": "2.1.5-1",
    "fonts-lato": "2.0-2.1",
    "fonts-morisawa-bizud-gothic": "1.05-2",
    "fonts-morisawa-bizud-mincho": "1.05-2",
    "fonts-noto-core": "20201225-1",
}
NPM = {
    "@fontsource/source-sans-3": "5.3.0",
    "@fontsource/source-serif-4": "5.3.1",
    "@fontsource-variable/montserrat": "5.3.0",
    "@fontsource-variable/open-sans": "5.3.0",
    "@fontsource-variable/roboto": "5.3.0",
    "@fontsource/merriweather": "5.3.0",
    "@fontsource-variable/playfair-display": "5.3.0",
    "@fontsource/poppins": "5.3.0",
    "@fontsource-variable/nunito-sans": "5.3.0",
    "@fontsource/shippori-mincho": "5.3.0",
    "@fontsource-variable/noto-sans-arabic": "5.3.0",
}
LICENCE = {
    "fonts-inter-variable": "OFL-1.1",
    "fonts-crosextra-carlito": "OFL-1.1",
    "fonts-crosextra-caladea": "Apache-2.0",
    "fonts-liberation2": "OFL-1.1",
    "fonts-lato": "OFL-1.1",
    "fonts-morisawa-bizud-gothic": "OFL-1.1",
    "fonts-morisawa-bizud-mincho": "OFL-1.1",
    "fonts-noto-core": "OFL-1.1",
    "@fontsource-variable/roboto": "OFL-1.1",
}

IV = "usr/share/fonts/truetype/inter-vf/"
CX = "usr/share/fonts/truetype/crosextra/"
LB = "usr/share/fonts/truetype/liberation2/"
LT = "usr/share/fonts/truetype/lato/"


def fs(pkg, prefix, subsets, tail):
    """A fontsource file list: one woff2 per Unicode subset, merged when there are several."""
    return [f"{prefix}-{s}-{tail}.woff2" for s in subsets]


LAT = ["latin", "latin-ext"]
# (family, style, output file, package, how, inputs, note)
# how: copy (a TTF as shipped), instance:<axis=value,...> (a static instance of a variable TTF),
#      woff2 (one WOFF2 file to TTF), merge (static WOFF2 subsets merged into one TTF).
ROWS = [
    ("Inter", "Regular", "Inter-Regular.ttf", "fonts-inter-variable", "instance:wght=400", [IV + "Inter-roman.var.ttf"], "static instance of the variable font"),
    ("Inter", "Italic", "Inter-Italic.ttf", "fonts-inter-variable", "instance:wght=400", [IV + "Inter-italic.var.ttf"], "static instance of the variable font"),
    ("Inter", "SemiBold", "Inter-SemiBold.ttf", "fonts-inter-variable", "instance:wght=600", [IV + "Inter-roman.var.ttf"], "static instance of the variable font"),
    ("Inter", "Bold", "Inter-Bold.ttf", "fonts-inter-variable", "instance:wght=700", [IV + "Inter-roman.var.ttf"], "static instance of the variable font"),
]
for fam, stem, pkg, d in (("Carlito", "Carlito", "fonts-crosextra-carlito", CX), ("Caladea", "Caladea", "fonts-crosextra-caladea", CX)):
    for style, suffix in (("Regular", "Regular"), ("Bold", "Bold"), ("Italic", "Italic"), ("Bold Italic", "BoldItalic")):
        ROWS.append((fam, style, f"{stem}-{suffix}.ttf", pkg, "copy", [f"{d}{stem}-{suffix}.ttf"], ""))
for fam, stem in (("Liberation Sans", "LiberationSans"), ("Liberation Serif", "LiberationSerif"), ("Liberation Mono", "LiberationMono")):
    for style, suffix in (("Regular", "Regular"), ("Bold", "Bold"), ("Italic", "Italic"), ("Bold Italic", "BoldItalic")):
        ROWS.append((fam, style, f"{stem}-{suffix}.ttf", "fonts-liberation2", "copy", [f"{LB}{stem}-{suffix}.ttf"], ""))
for fam, stem, pkg, pre in (("Source Sans 3", "SourceSans3", "@fontsource/source-sans-3", "source-sans-3"),
                            ("Source Serif 4", "SourceSerif4", "@fontsource/source-serif-4", "source-serif-4")):
    for style, suffix, tail in (("Regular", "Regular", "400-normal"), ("Italic", "Italic", "400-italic"),
                                ("Semibold", "Semibold", "600-normal"), ("Bold", "Bold", "700-normal")):
        ROWS.append((fam, style, f"{stem}-{suffix}.ttf", pkg, "merge", fs(pkg, pre, LAT, tail), "Latin and Latin Extended subsets"))


def variable(fam, stem, pkg, pre, subset="latin", note="Latin subset"):
    ROWS.append((fam, "Variable", f"{stem}-Variable.ttf", pkg, "woff2", [f"{pre}-{subset}-standard-normal.woff2"], note))
    ROWS.append((fam, "Italic Variable", f"{stem}-ItalicVariable.ttf", pkg, "woff2", [f"{pre}-{subset}-standard-italic.woff2"], note))


variable("Montserrat", "Montserrat", "@fontsource-variable/montserrat", "montserrat")
for style, suffix, src in (("Regular", "Regular", "Regular"), ("Bold", "Bold", "Bold"), ("Italic", "Italic", "Italic")):
    ROWS.append(("Lato", style, f"Lato-{suffix}.ttf", "fonts-lato", "copy", [f"{LT}Lato-{src}.ttf"], ""))
variable("Open Sans", "OpenSans", "@fontsource-variable/open-sans", "open-sans")
variable("Roboto", "Roboto", "@fontsource-variable/roboto", "roboto")
for style, suffix, tail in (("Regular", "Regular", "400-normal"), ("Bold", "Bold", "700-normal"), ("Italic", "Italic", "400-italic")):
    ROWS.append(("Merriweather", style, f"Merriweather-{suffix}.ttf", "@fontsource/merriweather", "merge",
                 fs("", "merriweather", LAT, tail), "Latin and Latin Extended subsets"))
variable("Playfair Display", "PlayfairDisplay", "@fontsource-variable/playfair-display", "playfair-display")
for style, suffix, tail in (("Regular", "Regular", "400-normal"), ("Bold", "Bold", "700-normal"), ("Italic", "Italic", "400-italic")):
    ROWS.append(("Poppins", style, f"Poppins-{suffix}.ttf", "@fontsource/poppins", "merge",
                 fs("", "poppins", LAT, tail), "Latin and Latin Extended subsets"))
variable("Nunito Sans", "NunitoSans", "@fontsource-variable/nunito-sans", "nunito-sans")
ROWS.append(("Shippori Mincho", "Regular", "ShipporiMincho-Regular.ttf", "@fontsource/shippori-mincho", "merge",
             ["shippori-mincho-latin-400-normal.woff2", "shippori-mincho-latin-ext-400-normal.woff2"]
             + [f"shippori-mincho-{i}-400-normal.woff2" for i in range(120)],
             "all subsets merged"))
ROWS.append(("BIZ UDPGothic", "Regular", "BIZUDPGothic-Regular.ttf", "fonts-morisawa-bizud-gothic", "copy",
             ["usr/share/fonts/truetype/bizud-gothic/BIZUDPGothic-Regular.ttf"], ""))
ROWS.append(("BIZ UDPGothic", "Bold", "BIZUDPGothic-Bold.ttf", "fonts-morisawa-bizud-gothic", "copy",
             ["usr/share/fonts/truetype/bizud-gothic/BIZUDPGothic-Bold.ttf"], ""))
ROWS.append(("BIZ UDMincho", "Regular", "BIZUDMincho-Regular.ttf", "fonts-morisawa-bizud-mincho", "copy",
             ["usr/share/fonts/truetype/bizud-mincho/BIZUDMincho-Regular.ttf"], ""))
ROWS.append(("Noto Sans Arabic", "Regular", "NotoSansArabic-Variable.ttf", "@fontsource-variable/noto-sans-arabic", "woff2",
             ["noto-sans-arabic-arabic-standard-normal.woff2"], "Arabic subset of the variable font"))
ROWS.append(("Noto Sans Georgian", "Regular", "NotoSansGeorgian-Regular.ttf", "fonts-noto-core", "copy",
             ["usr/share/fonts/truetype/noto/NotoSansGeorgian-Regular.ttf"], ""))


def run(cmd, cwd):
    subprocess.run(cmd, cwd=cwd, check=True, stdout=subprocess.DEVNULL)


def fetch(scratch):
    roots = {}
    debdir = os.path.join(scratch, "deb")
    os.makedirs(debdir)
    run(["apt-get", "download"] + [f"{p}={v}" for p, v in DEB.items()], debdir)
    for p, v in DEB.items():
        (deb,) = glob.glob(os.path.join(debdir, f"{p}_*.deb"))
        root = os.path.join(debdir, p)
        run(["dpkg-deb", "-x", deb, root], debdir)
        roots[p] = (root, os.path.join(root, "usr/share/doc", p, "copyright"))
    npmdir = os.path.join(scratch, "npm")
    os.makedirs(npmdir)
    for p, v in NPM.items():
        out = subprocess.run(["npm", "pack", "--silent", f"{p}@{v}"], cwd=npmdir, check=True,
                             capture_output=True, text=True).stdout.split()[-1]
        root = os.path.join(npmdir, out[:-4])
        os.makedirs(root)
        run(["tar", "xzf", os.path.join(npmdir, out), "-C", root], npmdir)
        roots[p] = (os.path.join(root, "package", "files"), os.path.join(root, "package", "LICENSE"))
    return roots


def build(row, roots, dest):
    from fontTools.ttLib import TTFont

    fam, style, name, pkg, how, inputs, note = row
    base = roots[pkg][0]
    paths = [os.path.join(base, i) for i in inputs]
    # A family with a weight axis only ships no "standard" (all axes) file.
    paths = [p if os.path.exists(p) or "-standard-" not in p else p.replace("-standard-", "-wght-") for p in paths]
    if how == "copy":
        shutil.copyfile(paths[0], dest)
    elif how.startswith("instance:"):
        from fontTools.varLib import instancer

        axes = {k: float(v) for k, v in (a.split("=") for a in how[9:].split(","))}
        font = TTFont(paths[0], recalcTimestamp=False)
        instancer.instantiateVariableFont(font, axes, inplace=True)
        font.save(dest)
    elif how == "woff2":
        font = TTFont(paths[0], recalcTimestamp=False)
        font.flavor = None
        font.save(dest)
    elif how == "merge":
        from fontTools.merge import Merger

        with tempfile.TemporaryDirectory() as tmp:
            parts = []
            for i, p in enumerate(paths):
                f = TTFont(p, recalcTimestamp=False)
                f.flavor = None
                q = os.path.join(tmp, f"{i}.ttf")
                f.save(q)
                parts.append(q)
            merged = Merger().merge(parts)
            # The merger stamps the current time; keep the first part's stamps instead.
            first = TTFont(parts[0])
            merged["head"].created = first["head"].created
            merged["head"].modified = first["head"].modified
            merged.recalcTimestamp = False
            merged.save(dest)
    else:
        raise SystemExit(f"unknown conversion {how}")


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def read_manifest():
    rows = {}
    if not os.path.exists(MANIFEST):
        return rows
    with open(MANIFEST, encoding="utf-8") as f:
        header = f.readline().rstrip("\n").split("\t")
        for line in f:
            cells = dict(zip(header, line.rstrip("\n").split("\t")))
            rows[cells["file"]] = cells
    return rows


def check_only():
    bad = 0
    for name, cells in read_manifest().items():
        path = os.path.join(OUT, name)
        if not os.path.exists(path) or sha256(path) != cells["sha256"]:
            print(f"fetch-fonts: {name} differs from the manifest", file=sys.stderr)
            bad += 1
    return bad


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--write", action="store_true")
    ap.add_argument("--check", action="store_true")
    args = ap.parse_args()
    if args.check:
        sys.exit(1 if check_only() else 0)
    known = read_manifest()
    os.makedirs(os.path.join(OUT, "licences"), exist_ok=True)
    with tempfile.TemporaryDirectory() as scratch:
        roots = fetch(scratch)
        lines = ["\t".join(["family", "style", "file", "package", "version", "sha256", "licence", "licence_file",
                            "conversion", "note"])]
        bad = 0
        for row in ROWS:
            fam, style, name, pkg, how, inputs, note = row
            dest = os.path.join(OUT, name)
            build(row, roots, dest)
            digest = sha256(dest)
            if not args.write and name in known and known[name]["sha256"] != digest:
                print(f"fetch-fonts: {name}: hash {digest} differs from the manifest", file=sys.stderr)
                bad += 1
            lic = "licences/" + pkg.replace("@", "").replace("/", "_") + ".txt"
            shutil.copyfile(roots[pkg][1], os.path.join(OUT, lic))
            version = DEB.get(pkg) or NPM[pkg]
            source = "debian" if pkg in DEB else "npm"
            lines.append("\t".join([fam, style, name, f"{source}:{pkg}", version, digest,
                                    LICENCE.get(pkg, "OFL-1.1"), lic, how, note]))
    if args.write:
        with open(MANIFEST, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
    print(f"fetch-fonts: {len(ROWS)} fonts in {OUT}" + (f", {bad} differ" if bad else ""))
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
