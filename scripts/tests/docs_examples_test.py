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
    (r'convert in/plan.pelto out/plan.json', lambda d, out: json.load(open(os.path.join(d, 'out/plan.json'))),
     'out/plan.json is a document'),
    (r'info examples/sample\.pelto$', lambda d, out: 'sample' in out.lower(), 'info names the file'),
    (r'info plan\.json --json', lambda d, out: json.loads(out)['pages'][0]['name'] == 'Home',
     'info --json prints the document as JSON'),
    (r'convert plan\.json plan-copy\.pelto', lambda d, out: os.path.getsize(os.path.join(d, 'plan-copy.pelto')) > 0,
     'plan-copy.pelto is written'),
    (r'-o renders --format png', lambda d, out: os.path.isfile(os.path.join(d, 'renders/Card.png')),
     'renders/Card.png is written (a file per top-level frame, named from the layer)'),
    (r'-o card\.svg --node "Card"', lambda d, out: open(os.path.join(d, 'card.svg')).read().lstrip().startswith('<'),
     'card.svg is an SVG'),
    (r'^brendosta-cli commands\s*(#|$)', lambda d, out: 'file.open' in out, 'commands lists the command ids'),
    (r'run nothing\.json --in plan\.json --out plan\.pelto', lambda d, out: os.path.getsize(os.path.join(d, 'plan.pelto')) > 0,
     'plan.pelto is written'),
    (r'run steps\.jsonl', lambda d, out: os.path.isfile(os.path.join(d, 'plan-after.pelto')), 'plan-after.pelto is written'),
    (r'commands --json > commands\.json',
     lambda d, out: any(c.get('id') == 'file.open' for c in json.load(open(os.path.join(d, 'commands.json')))),
     'commands.json lists the commands'),
    (r'\| brendosta-cli mcp',
     lambda d, out: 'create_node has no argument `widht`' in open(os.path.join(d, 'replies.jsonl')).read().splitlines()[1],
     'the second reply holds the warning of the misspelled argument'),
    (r'add-square/try\.json',
     lambda d, out: '"plugin":"example.add-square"' in out and '"logs":["created"]' in out and '"output":{"id":' in out,
     'the run prints the plug-in\'s result with its log and output'),
    (r'counter/try\.json',
     lambda d, out: '"event":{"control":"step","value":10.0}' in out.splitlines()[2]
     and '"values":{"accent":"#3B5BDB",' in out.splitlines()[2] and '"state":{"count":1}' in out.splitlines()[4],
     'the event carries the clamped value and the panel\'s values, and the widget\'s click counts one'),
    (r'commands --filter node\.', lambda d, out: 'node.get' in out and 'page.list' not in out,
     'commands --filter lists the matching commands only'),
]

NEEDS = {'clang --target=wasm32': ['clang', 'wasm-ld']}

# The documents whose shell examples a reader tries: each must hold at least one.
TRIED = ['docs/cli.md', 'docs/mcp.md', 'docs/plugins.md']


def blocks(path):
    text = open(path, encoding='utf-8').read()
    return re.findall(r'^```(?:sh|bash|shell)\n(.*?)^```', text, flags=re.S | re.M)


def commands(block):
    """The block's commands, a line each (continued lines joined), without blank lines."""
    out, current = [], ''
    for line in block.split('\n'):
        if line.endswith('\\'):
            current += line[:-1] + ' '
            continue
        current += line
        if current.strip():
            out.append(current.strip())
        current = ''
    return out


STEP = '@@@pelto-docs-step@@@'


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
    tried = {}
    for doc in docs:
        with tempfile.TemporaryDirectory(prefix='pelto-docs-') as work:
            prepare(work, root, cli)
            env = dict(os.environ, PATH=os.path.dirname(cli) + os.pathsep + os.environ.get('PATH', ''),
                       HOME=work, PAGER='cat')
            for block in blocks(doc):
                tried[os.path.relpath(doc, root)] = tried.get(os.path.relpath(doc, root), 0) + 1
                missing = [tool for key, tools in NEEDS.items() if key in block for tool in tools
                           if shutil.which(tool) is None]
                name = f'{os.path.relpath(doc, root)}: {block.strip().splitlines()[0]}'
                if missing:
                    print(f'skipped (no {", ".join(missing)}): {name}')
                    skipped.append(block)
                    continue
                steps = commands(block)
                script = ''.join(f'{c}\nprintf "\\n{STEP}\\n"\n' for c in steps)
                r = subprocess.run(['bash', '-e', '-o', 'pipefail', '-c', script], cwd=work, env=env,
                                   capture_output=True, text=True, timeout=300)
                ran += 1
                outputs = r.stdout.split(f'\n{STEP}\n')
                if r.returncode != 0:
                    failed = steps[min(len(outputs) - 1, len(steps) - 1)]
                    failures.append(f'{name}\n  `{failed}` exit {r.returncode}\n  {r.stderr.strip()}')
                    continue
                for command, out in zip(steps, outputs):
                    for needle, check, says in CHECKS:
                        if not re.search(needle, command):
                            continue
                        seen.add(needle)
                        try:
                            ok = check(work, out)
                        except (OSError, ValueError, KeyError, IndexError) as e:
                            ok, says = False, f'{says} ({e})'
                        if not ok:
                            failures.append(f'{name}\n  `{command}`: not so: {says}\n  output: {out[:400]}')
    # A check whose example left the docs checks nothing.
    failures += [f'no example holds `{needle}` any more' for needle, _, _ in CHECKS
                 if needle not in seen and not any(re.search(needle, c) for b in skipped for c in commands(b)) and not failures]
    failures += [f'{doc} holds no shell example' for doc in TRIED if not tried.get(doc)]
    for f in failures:
        print('FAIL', f)
    print(f'{ran} shell blocks run, {len(failures)} failed')
    return 1 if failures or ran == 0 else 0


if __name__ == '__main__':
    sys.exit(main())
