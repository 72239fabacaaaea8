#!/usr/bin/env python3
"""Runs every shell example of README.md and docs/*.md as a reader would, and checks what it says.

usage: docs_examples_test.py SOURCE_ROOT BRENDOSTA_CLI

Each ```sh block runs in bash (errors and failed pipes stop it) in a scratch folder that holds a copy of
examples/, the program under test where README's commands build it and on PATH, and the files a
reader of the docs has at hand: plan.pelto (a page "Home" with a frame "Card"), plan.json, in/plan.pelto,
out/ and steps.jsonl. The blocks of one document run in order in one folder. After a block, the checks
below whose command it holds must hold.
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

# (a command the block holds, a check over the folder and the block's standard output, what it says)
CHECKS = [
    ('convert in/plan.pelto out/plan.json', lambda d, out: json.load(open(os.path.join(d, 'out/plan.json'))),
     'out/plan.json is a document'),
    ('info examples/sample.pelto', lambda d, out: 'sample' in out.lower(), 'info names the file'),
    ('info plan.json --json', lambda d, out: json.loads(out)['pages'][0]['name'] == 'Home',
     'info --json prints the document as JSON'),
    ('convert plan.json plan-copy.pelto', lambda d, out: os.path.getsize(os.path.join(d, 'plan-copy.pelto')) > 0,
     'plan-copy.pelto is written'),
    ('-o renders --format png', lambda d, out: os.path.isfile(os.path.join(d, 'renders/Card.png')),
     'renders/Card.png is written (a file per top-level frame, named from the layer)'),
    ('-o card.svg --node "Card"', lambda d, out: open(os.path.join(d, 'card.svg')).read().lstrip().startswith('<'),
     'card.svg is an SVG'),
    ('brendosta-cli commands ', lambda d, out: 'file.open' in out, 'commands lists the command ids'),
    ('run nothing.json --in plan.json --out plan.pelto', lambda d, out: os.path.getsize(os.path.join(d, 'plan.pelto')) > 0,
     'plan.pelto is written'),
    ('run steps.jsonl', lambda d, out: os.path.isfile(os.path.join(d, 'plan-after.pelto')), 'plan-after.pelto is written'),
    ('commands --json > commands.json',
     lambda d, out: any(c.get('id') == 'file.open' for c in json.load(open(os.path.join(d, 'commands.json')))),
     'commands.json lists the commands'),
    ('add-square/try.json',
     lambda d, out: '"plugin":"example.add-square"' in out and '"logs":["created"]' in out and '"output":{"id":' in out,
     'the run prints the plug-in\'s result with its log and output'),
]

NEEDS = {'clang --target=wasm32': ['clang', 'wasm-ld']}


def blocks(path):
    text = open(path, encoding='utf-8').read()
    return re.findall(r'^```(?:sh|bash|shell)\n(.*?)^```', text, flags=re.S | re.M)


def prepare(work, root, cli):
    shutil.copytree(os.path.join(root, 'examples'), os.path.join(work, 'examples'))
    release = os.path.join(work, 'build/release/apps/brendosta-cli')
    os.makedirs(release)
    os.symlink(cli, os.path.join(release, 'brendosta-cli'))
    setup = os.path.join(work, '.setup')
    os.makedirs(setup)
    with open(os.path.join(setup, 'plan.json'), 'w') as f:
        json.dump([{'command': 'page.rename', 'params': {'name': 'Home'}},
                   {'command': 'frame.create', 'params': {'name': 'Card', 'x': 0, 'y': 0, 'width': 120, 'height': 80}}],
                  f)
    run_setup = lambda *args: subprocess.run([cli, *args], cwd=work, check=True, capture_output=True)
    run_setup('run', '.setup/plan.json', '--out', 'plan.pelto')
    run_setup('convert', 'plan.pelto', 'plan.json')
    os.makedirs(os.path.join(work, 'in'))
    os.makedirs(os.path.join(work, 'out'))
    shutil.copy(os.path.join(work, 'plan.pelto'), os.path.join(work, 'in/plan.pelto'))
    with open(os.path.join(work, 'steps.jsonl'), 'w') as f:
        f.write('// a frame beside the card\n{"command": "frame.create", "params": {"name": "Side", "x": 200, "y": 0}}\n')
    shutil.rmtree(setup)


def main():
    root, cli = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    docs = [os.path.join(root, 'README.md')] + sorted(
        os.path.join(root, 'docs', f) for f in os.listdir(os.path.join(root, 'docs')) if f.endswith('.md'))
    failures = []
    ran = 0
    seen = set()
    skipped = []
    for doc in docs:
        with tempfile.TemporaryDirectory(prefix='pelto-docs-') as work:
            prepare(work, root, cli)
            env = dict(os.environ, PATH=os.path.dirname(cli) + os.pathsep + os.environ.get('PATH', ''),
                       HOME=work, PAGER='cat')
            for block in blocks(doc):
                missing = [tool for key, tools in NEEDS.items() if key in block for tool in tools
                           if shutil.which(tool) is None]
                name = f'{os.path.relpath(doc, root)}: {block.strip().splitlines()[0]}'
                if missing:
                    print(f'skipped (no {", ".join(missing)}): {name}')
                    skipped.append(block)
                    continue
                r = subprocess.run(['bash', '-e', '-o', 'pipefail', '-c', block], cwd=work, env=env,
                                   capture_output=True, text=True, timeout=300)
                ran += 1
                if r.returncode != 0:
                    failures.append(f'{name}\n  exit {r.returncode}\n  {r.stderr.strip()}')
                    continue
                for needle, check, says in CHECKS:
                    if needle not in block:
                        continue
                    seen.add(needle)
                    try:
                        ok = check(work, r.stdout)
                    except (OSError, ValueError) as e:
                        ok, says = False, f'{says} ({e})'
                    if not ok:
                        failures.append(f'{name}\n  not so: {says}\n  output: {r.stdout[:400]}')
    # A check whose example left the docs checks nothing.
    failures += [f'no example holds `{needle}` any more' for needle, _, _ in CHECKS
                 if needle not in seen and not any(needle in b for b in skipped) and not failures]
    for f in failures:
        print('FAIL', f)
    print(f'{ran} shell blocks run, {len(failures)} failed')
    return 1 if failures or ran == 0 else 0


if __name__ == '__main__':
    sys.exit(main())
