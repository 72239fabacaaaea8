#!/usr/bin/env python3
"""The render, text layout, native file and control round-trip benchmarks of two builds, before and after
a change, in interleaved turns in one run. Prints each benchmark's median before and after, the ratio
after / before, the spread of the turns and the machine's load, and flags rows more than 5 % slower
beyond the noise.

    scripts/bench-compare.py --before REV-OR-DIR --after REV-OR-DIR [--turns 5] [--filter REGEX] [--clean]
        [--rows drag,long-text,zoom] [--bench none]

A side is a git revision, a source tree or a build tree (one holding CMakeCache.txt):
- a revision is checked out as a detached worktree WORK/src-<commit>, built in its build/release and the
  build then moved to WORK/build-<commit>: kept there, a later run naming the same commit (or that
  directory) uses it without building, the worktree gone or not;
- a source tree is built in its build/bench-release on every run (ninja rebuilds only what changed);
- a build tree is used as it is, after building the benchmarks in it if its source tree is still there.
Builds are release builds with the benchmarks on and tests and precompiled headers off, each two levels
below its source as in every worktree, so that ccache's relative paths match and objects are shared.
WORK is build/bench-compare in this checkout unless --work names one.

Turns: each round runs every chosen benchmark program once on each side, the side that starts
alternating from round to round (before, after, after, before, ...), each run with
--benchmark_format=json. A row is flagged "SLOWER" when its median is more than 5 % above the one before
and the turns tell the two sides apart: a one-sided Mann-Whitney test of the turns' times at p < 0.01
(with 5 turns a side: at most one of the 25 pairs of turns may have the after side faster; strict, as
some 40 rows are tested at once). A row more than 5 % slower that the spread does not bear out shows
"noise": run it again with more --turns. Rows as much faster are marked "faster". The exit status is 1
when a row is flagged. Code placement alone moves a row by a few per cent between two builds (unchanged
readers did, by up to 4 %, beside a change elsewhere): a row flagged near 5 % wants a second run with
--turns 10 before it is believed.

Rows of the two programs (--rows, all three by default; --rows none leaves them out), each side's editor
under Xvfb or its brendosta-cli, every turn one measure of each side in the same alternating order:
- drag: milliseconds a frame of a drag as scripts/canvas-drag.py makes it, on a page of 1 k rectangles and
  one of a million, an editor open on each page for each side;
- long-text: `brendosta-cli run --out` of a script making one text of 114,000 characters (the text of
  scripts/long-text-memory.py), plain and inside a clipping frame 800 by 600; each turn's time is the median
  of 3 runs, and the outputs of the two sides are compared byte for byte;
- zoom: the refined image's latency of a zoom in and a zoom out from 100 % as scripts/canvas-zoom.py
  --at-100 takes it, on the same screen of a 1 k page and a 100 k page.
Each side's ratio of the large page to the small one is printed under the table. --bench none runs these
rows alone.
"""

import argparse
import contextlib
import datetime
import hashlib
import importlib.util
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

# The benchmark programs compared by default, each with the benchmarks it runs: together a round of
# both sides takes about 40 s on an idle machine.
DEFAULT_BENCHES = {
    'bench_render_page': r'BM_RenderPage10kRoundedRects|BM_RenderScene4K/(1|8)$',
    'bench_render_raster': r'BM_(OpaqueFill1080p|AntiAliasedCircleHalfAlpha|LinearGradient1080p|TangledEdgesCoverage)',
    'bench_render_effects': r'BM_BoxBlur2048/2$|BM_FiftyDropShadows1080p|BM_ZoomedInDropShadow|BM_GlassDistanceField/1024',
    'bench_retained_canvas': r'BM_CanvasFullRender10k|BM_CanvasRetained|BM_TinyRects100kAtScale005|BM_CanvasZoomStepFitted',
    'bench_text_layout': r'BM_LayoutMiss|BM_LayoutStage|BM_LayoutHit|BM_CaretHitTest|BM_LongUnbreakable/100000$',
    'bench_native_files': r'BM_Open_|BM_Save_Zip',
    'bench_control_round_trip': r'BM_ControlRoundTrip',
}
# The rows timed on the programs themselves, each with the programs it needs.
PROGRAM_ROWS = {'drag': ['brendosta'], 'long-text': ['brendosta-cli'], 'zoom': ['brendosta']}
PROGRAM_PATHS = {'brendosta': 'apps/brendosta/brendosta', 'brendosta-cli': 'apps/brendosta-cli/brendosta-cli'}
SCRIPTS = os.path.dirname(os.path.abspath(__file__))
SLOWER = 1.05
FASTER = 1 / SLOWER
P_LIMIT = 0.01
STAMP = '.bench-compare'


def log(message):
    print(message, file=sys.stderr, flush=True)


def run(cmd, **kw):
    return subprocess.run(cmd, check=True, text=True, **kw)


def git(repo, *args):
    return run(['git', '-C', repo, *args], capture_output=True).stdout.strip()


class Side:
    """One side of the comparison: where its source is (if anywhere) and where its build is."""

    def __init__(self, label, spec, repo, work):
        self.label = label
        self.spec = spec
        self.repo = repo
        self.worktree = None  # made or used here for a revision, removed by --clean
        self.commit = None
        self.built_from = None
        if os.path.isfile(os.path.join(spec, 'CMakeCache.txt')):
            self.kind = 'build tree'
            self.build = os.path.abspath(spec)
            self.source = cache_value(self.build, 'CMAKE_HOME_DIRECTORY')
            # A parked revision build names the worktree it was built in, gone or elsewhere now.
            if cache_value(self.build, 'CMAKE_CACHEFILE_DIR') != self.build or not (
                    self.source and os.path.isfile(os.path.join(self.source, 'CMakeLists.txt'))):
                self.source = None
            self.built_from = (read_stamp(self.build) or {}).get('commit')
        elif os.path.isfile(os.path.join(spec, 'CMakeLists.txt')):
            self.kind = 'source tree'
            self.source = os.path.abspath(spec)
            self.build = os.path.join(self.source, 'build', 'bench-release')
        else:
            try:
                self.commit = git(repo, 'rev-parse', '--verify', '--quiet', spec + '^{commit}')
            except subprocess.CalledProcessError:
                sys.exit(f'bench-compare: {spec} is neither a revision of {repo} nor a source or build tree')
            self.kind = 'revision'
            short = self.commit[:12]
            self.source = os.path.join(work, f'src-{short}')
            # Built inside its worktree where every worktree builds (so ccache's relative paths match
            # theirs), then parked beside it so that the worktree can go.
            self.build = os.path.join(work, f'build-{short}')

    def describe(self):
        if self.commit:
            subject = git(self.repo, 'log', '-1', '--format=%s', self.commit)
            return f'{self.spec} = {self.commit[:12]} "{subject[:70]}" (build {self.build})'
        if self.built_from:
            return f'build tree {self.build}, built from {self.built_from[:12]}'
        return f'{self.kind} {self.spec} (build {self.build})'

    def prepare(self, benches, jobs):
        """Builds the benchmark programs of this side; returns {program: path} of those it has."""
        if self.kind == 'build tree':
            if not self.source:
                log(f'{self.label}: using the programs of {self.build} as they are')
                return self.programs(benches)
            self.compile(self.build, benches, jobs)
            return self.programs(benches)
        if self.kind == 'source tree':
            self.compile(self.build, benches, jobs)
            return self.programs(benches)
        stamp = read_stamp(self.build)
        if stamp and stamp.get('commit') == self.commit and all(
                b in stamp['programs'] or b in stamp['absent'] for b in benches):
            log(f'{self.label}: reusing {self.build}')
            return self.programs(benches)
        if not os.path.isdir(self.source):
            log(f'{self.label}: checking out {self.commit[:12]} in {self.source}')
            run(['git', '-C', self.repo, 'worktree', 'add', '--detach', self.source, self.commit],
                capture_output=True)
        self.worktree = self.source
        inside = os.path.join(self.source, 'build', 'release')
        if os.path.isdir(self.build) and not os.path.exists(inside):
            os.makedirs(os.path.dirname(inside), exist_ok=True)
            os.rename(self.build, inside)
        try:
            present, absent = self.compile(inside, benches, jobs)
            with open(os.path.join(inside, STAMP), 'w') as f:
                json.dump({'commit': self.commit, 'programs': present, 'absent': absent}, f)
        finally:
            if os.path.isdir(inside):
                os.rename(inside, self.build)
        return self.programs(benches)

    def compile(self, build, benches, jobs):
        configure(self.source, build, self.label)
        targets = known_targets(build)
        present = [b for b in benches if b in targets]
        absent = [b for b in benches if b not in targets]
        for b in absent:
            log(f'{self.label}: this tree has no {b}')
        if present:
            build_log = (self.build if self.commit else build) + '.log'
            log(f'{self.label}: building {len(present)} programs in {build} (-j {jobs}, log {build_log})')
            started = time.monotonic()
            with open(build_log, 'w') as out:
                done = subprocess.run(['cmake', '--build', build, '-j', str(jobs), '--target', *present],
                                      stdout=out, stderr=subprocess.STDOUT)
            if done.returncode != 0:
                with open(build_log) as f:
                    tail = f.readlines()[-30:]
                sys.exit(f'bench-compare: the build of {self.label} failed:\n' + ''.join(tail))
            log(f'{self.label}: built in {time.monotonic() - started:.0f} s')
        return present, absent

    def programs(self, benches):
        found = {}
        for b in benches:
            path = os.path.join(self.build, PROGRAM_PATHS.get(b, os.path.join('bench', b)))
            if os.access(path, os.X_OK):
                found[b] = path
        return found

    def remove_worktree(self):
        if self.worktree and os.path.isdir(self.worktree):
            log(f'{self.label}: removing the worktree {self.worktree}')
            run(['git', '-C', self.repo, 'worktree', 'remove', '--force', self.worktree], capture_output=True)


def read_stamp(build):
    """The stamp of a revision's build: the commit and the programs built in it."""
    try:
        with open(os.path.join(build, STAMP)) as f:
            return json.load(f)
    except (OSError, ValueError):
        return None


def cache_value(build, key):
    try:
        with open(os.path.join(build, 'CMakeCache.txt')) as f:
            for line in f:
                if line.startswith(key + ':'):
                    return line.split('=', 1)[1].strip()
    except OSError:
        pass
    return None


def configure(source, build, label):
    if os.path.isfile(os.path.join(build, 'build.ninja')):
        return
    log(f'{label}: configuring {build}')
    run(['cmake', '-S', source, '-B', build, '-G', 'Ninja', '-DCMAKE_BUILD_TYPE=Release', '-DPELTO_BENCH=ON',
         '-DPELTO_TESTS=OFF', '-DPELTO_PCH=OFF'], capture_output=True)


def known_targets(build):
    out = run(['ninja', '-C', build, '-t', 'targets', 'all'], capture_output=True).stdout
    paths = {line.split(':', 1)[0] for line in out.splitlines()}
    return {os.path.basename(p) for p in paths if p.startswith('bench/') or p in PROGRAM_PATHS.values()}


def run_turn(program, bench_filter, min_time, scratch):
    """One run of a benchmark program: {name: (seconds, per-iteration time in seconds)}."""
    out_path = os.path.join(scratch, 'turn.json')
    cmd = [program, '--benchmark_format=json', f'--benchmark_out={out_path}', '--benchmark_out_format=json',
           f'--benchmark_filter={bench_filter}']
    if min_time:
        cmd.append(f'--benchmark_min_time={min_time}')
    started = time.monotonic()
    done = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    took = time.monotonic() - started
    if done.returncode != 0:
        log(f'  {os.path.basename(program)} exited with {done.returncode}: {done.stderr.strip()[-500:]}')
    try:
        with open(out_path) as f:
            report = json.load(f)
    except (OSError, ValueError):
        return took, {}
    return took, report.get('benchmarks', [])


UNIT_SECONDS = {'ns': 1e-9, 'us': 1e-6, 'ms': 1e-3, 's': 1.0}


def turn_times(entries, clock):
    times = {}
    for e in entries:
        if e.get('run_type', 'iteration') != 'iteration' or e.get('error_occurred'):
            continue
        times[e['name']] = e[clock] * UNIT_SECONDS[e.get('time_unit', 'ns')]
    return times


def mann_whitney_greater(before, after):
    """One-sided p that `after` is not larger than `before`: the exact null distribution of U (ties count
    a half)."""
    m, n = len(before), len(after)
    u = sum((a > b) + 0.5 * (a == b) for a in after for b in before)
    # ways[i][j][k]: orderings of i after-values and j before-values with k pairs after > before.
    ways = [[[0] * (m * n + 1) for _ in range(m + 1)] for _ in range(n + 1)]
    for i in range(n + 1):
        for j in range(m + 1):
            if i == 0 or j == 0:
                ways[i][j][0] = 1
                continue
            for k in range(i * j + 1):
                # The largest value is an after-value (above all j before-values) or a before-value.
                ways[i][j][k] = (ways[i - 1][j][k - j] if k >= j else 0) + ways[i][j - 1][k]
    counts = ways[n][m]
    total = sum(counts)
    return sum(c for k, c in enumerate(counts) if k >= u) / total


def format_time(seconds):
    for unit, scale in (('s', 1.0), ('ms', 1e-3), ('µs', 1e-6), ('ns', 1e-9)):
        if seconds >= scale or unit == 'ns':
            value = seconds / scale
            return f'{value:.3g} {unit}' if value < 100 else f'{value:.0f} {unit}'


def spread(values, middle):
    """The turns' range as a share of their median."""
    return (max(values) - min(values)) / middle if middle > 0 else 0.0


def parse_filters(filters, benches):
    chosen = {b: DEFAULT_BENCHES.get(b, '.') for b in benches}
    for f in filters:
        head, sep, tail = f.partition(':')
        name = head if head.startswith('bench_') else 'bench_' + head
        if sep and name in chosen:
            chosen[name] = tail
        else:
            chosen = {b: f for b in chosen}
    return chosen


def load_script(file_name):
    """One of the timing scripts beside this one, as a module."""
    spec = importlib.util.spec_from_file_location(file_name[:-3].replace('-', '_'),
                                                  os.path.join(SCRIPTS, file_name))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


@contextlib.contextmanager
def editors_of_sides(paths, sizes, prefix, near=None):
    """[{size: editor}] for each side's editor program, on the same pages."""
    sys.path.insert(0, SCRIPTS)
    import editor_drive
    with contextlib.ExitStack() as stack:
        yield [stack.enter_context(editor_drive.editors_on_rectangles(p, sizes, prefix, near)) for p in paths]


def drag_turns(paths, turns, on_turn):
    drag = load_script('canvas-drag.py').drag
    sizes = [1000, 1000000]
    with editors_of_sides(paths, sizes, 'pelto-bench-drag-') as editors:
        for side in editors:
            for n in sizes:
                side[n].wait_idle()
        for turn in range(turns):
            yield turn, lambda s: {f'{n // 1000}k page' if n < 1000000 else '1e6 page':
                                   drag(editors[s][n], 60) / 1000 for n in sizes}


def zoom_turns(paths, turns, on_turn):
    step = load_script('canvas-zoom.py').step
    sizes = [1000, 100000]
    with editors_of_sides(paths, sizes, 'pelto-bench-zoom-', near=1000) as editors:
        middle = int(1000 ** 0.5) * 10.0
        for side in editors:
            for n in sizes:
                side[n].execute('view.set', {'zoom': 1.0, 'cx': middle, 'cy': middle})
                side[n].wait_idle()

        def one(s):
            out = {}
            for n in sizes:
                for command in ('view.zoomIn', 'view.zoomOut'):
                    latency, _ = step(editors[s][n], command)
                    out[f'{command[len("view."):]} {n // 1000}k page'] = latency / 1000
                    editors[s][n].wait_idle()
            return out

        for turn in range(turns):
            yield turn, one


def long_text_turns(paths, turns, on_turn):
    latin_text = load_script('long-text-memory.py').latin_text
    with tempfile.TemporaryDirectory(prefix='pelto-bench-long-text-') as folder:
        text = {'command': 'text.create', 'params': {'text': latin_text(114000, 0), 'x': 0, 'y': 0, 'width': 780}}
        framed = [{'command': 'frame.create', 'params': {'x': 0, 'y': 0, 'width': 800, 'height': 600,
                                                         'props': {'clipsContent': True}}},
                  {'command': 'text.create', 'params': dict(text['params'], x=10, y=10, parent={'$step': 0})}]
        scripts = {'114k text': [text], '114k text in a clipping frame': framed}
        for name, steps in scripts.items():
            with open(os.path.join(folder, name + '.json'), 'w') as f:
                json.dump(steps, f)
        outputs = [{}, {}]

        def one(s):
            out = {}
            for name in scripts:
                doc = os.path.join(folder, f'{name}-{s}.pelto')
                took = []
                for _ in range(3):
                    started = time.perf_counter()
                    subprocess.run([paths[s], 'run', os.path.join(folder, name + '.json'), '--out', doc],
                                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                    took.append(time.perf_counter() - started)
                with open(doc, 'rb') as f:
                    outputs[s][name] = hashlib.sha256(f.read()).hexdigest()
                out[f'run --out, {name}'] = statistics.median(took)
            return out

        for turn in range(turns):
            yield turn, one
        for name in scripts:
            same = outputs[0].get(name) == outputs[1].get(name)
            on_turn(f'long-text: the two sides\' outputs of the {name} are ' + ('byte-identical' if same else
                                                                                'DIFFERENT'))


ROW_TURNS = {'drag': drag_turns, 'long-text': long_text_turns, 'zoom': zoom_turns}
# The rows' goals are told against the small page: the ratio of the medians on each side.
ROW_RATIOS = {'drag': [('1e6 page', '1k page')],
              'zoom': [('zoomIn 100k page', 'zoomIn 1k page'), ('zoomOut 100k page', 'zoomOut 1k page')]}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter,
                                     epilog=__doc__.split('\n\n', 2)[2])
    parser.add_argument('--before', required=True, help='revision, source tree or build tree')
    parser.add_argument('--after', required=True, help='revision, source tree or build tree')
    parser.add_argument('--work', help='where revisions are checked out and built (default build/bench-compare)')
    parser.add_argument('--turns', type=int, default=5, help='runs of each program on each side (at least 5)')
    parser.add_argument('--bench', action='append', default=[],
                        help='a benchmark program to compare (repeatable; default: ' +
                        ', '.join(DEFAULT_BENCHES) + ')')
    parser.add_argument('--filter', action='append', default=[],
                        help='a --benchmark_filter regex for every program, or PROGRAM:REGEX for one '
                        '(repeatable; "." runs all of a program)')
    parser.add_argument('--min-time', default='0.2', help='--benchmark_min_time of each run (default 0.2)')
    parser.add_argument('--clock', choices=['real_time', 'cpu_time'], default='real_time',
                        help='the time compared (default real_time: some benchmarks draw on several threads)')
    parser.add_argument('--jobs', type=int, default=3, help='build jobs (default 3)')
    parser.add_argument('--clean', action='store_true',
                        help='remove the worktrees made for revisions once built (their builds stay)')
    parser.add_argument('--rows', default=','.join(PROGRAM_ROWS),
                        help='rows timed on the programs, comma-separated, or none (default: ' +
                        ','.join(PROGRAM_ROWS) + ')')
    parser.add_argument('--json', help='also write every turn\'s times to this file')
    args = parser.parse_args()
    if args.turns < 5:
        parser.error('--turns must be at least 5')
    row_groups = [] if args.rows == 'none' else [r for r in args.rows.split(',') if r]
    for r in row_groups:
        if r not in PROGRAM_ROWS:
            parser.error(f'--rows: no row group {r} (known: {", ".join(PROGRAM_ROWS)})')

    repo = git(os.path.dirname(os.path.abspath(__file__)), 'rev-parse', '--show-toplevel')
    work = os.path.abspath(args.work or os.path.join(repo, 'build', 'bench-compare'))
    os.makedirs(work, exist_ok=True)
    benches = [b if b.startswith('bench_') else 'bench_' + b for b in args.bench if b != 'none']
    if not args.bench:
        benches = list(DEFAULT_BENCHES)
    filters = parse_filters(args.filter, benches)
    needed = sorted({p for r in row_groups for p in PROGRAM_ROWS[r]})

    sides = [Side('before', args.before, repo, work), Side('after', args.after, repo, work)]
    programs = []
    try:
        if sides[0].commit and sides[0].commit == sides[1].commit:
            log('before and after are the same commit: one build serves both')
            found = sides[0].prepare(benches + needed, args.jobs)
            programs = [found, found]
        else:
            programs = [side.prepare(benches + needed, args.jobs) for side in sides]
    finally:
        if args.clean:
            for side in sides:
                side.remove_worktree()
            run(['git', '-C', repo, 'worktree', 'prune'])

    compared = [b for b in benches if b in programs[0] and b in programs[1]]
    for b in benches:
        for side, found in zip(sides, programs):
            if b not in found:
                log(f'{side.label} has no {b}: left out')
    groups = [r for r in row_groups if all(p in programs[0] and p in programs[1] for p in PROGRAM_ROWS[r])]
    for r in row_groups:
        if r not in groups:
            log(f'the {r} rows need {" and ".join(PROGRAM_ROWS[r])} on both sides: left out')
    if not compared and not groups:
        sys.exit('bench-compare: no benchmark program is built on both sides')

    # times[side][program][benchmark] = [seconds per iteration, one a turn]
    times = [{b: {} for b in compared + groups}, {b: {} for b in compared + groups}]
    loads = {b: [] for b in compared + groups}
    notes = []
    load_start = os.getloadavg()
    start_time = datetime.datetime.now(datetime.timezone.utc)
    started = time.monotonic()
    with tempfile.TemporaryDirectory(prefix='bench-compare-') as scratch:
        for turn in range(args.turns):
            order = (0, 1) if turn % 2 == 0 else (1, 0)
            for b in compared:
                for s in order:
                    loads[b].append(os.getloadavg()[0])
                    took, entries = run_turn(programs[s][b], filters[b], args.min_time, scratch)
                    for name, t in turn_times(entries, args.clock).items():
                        times[s][b].setdefault(name, []).append(t)
                    log(f'turn {turn + 1}/{args.turns} {sides[s].label:6} {b} {took:.1f} s')
    for r in groups:
        log(f'{r}: opening both sides\' fixtures')
        paths = [programs[s][PROGRAM_ROWS[r][0]] for s in (0, 1)]
        for turn, measure in ROW_TURNS[r](paths, args.turns, notes.append):
            for s in ((0, 1) if turn % 2 == 0 else (1, 0)):
                loads[r].append(os.getloadavg()[0])
                took = time.monotonic()
                for name, t in measure(s).items():
                    times[s][r].setdefault(name, []).append(t)
                log(f'turn {turn + 1}/{args.turns} {sides[s].label:6} {r} {time.monotonic() - took:.1f} s')
    load_end = os.getloadavg()
    elapsed = time.monotonic() - started

    rows = []
    flagged = 0
    for b in compared + groups:
        names = list(times[0][b]) + [n for n in times[1][b] if n not in times[0][b]]
        load = f'{min(loads[b]):.1f}–{max(loads[b]):.1f}'
        for name in names:
            before, after = times[0][b].get(name), times[1][b].get(name)
            label = f'{b[len("bench_"):] if b.startswith("bench_") else b}/{name}'
            if not before or not after:
                rows.append([label, format_time(statistics.median(before)) if before else '—', '',
                             format_time(statistics.median(after)) if after else '—', '', '', '',
                             'only ' + ('before' if before else 'after'), load])
                continue
            mb, ma = statistics.median(before), statistics.median(after)
            ratio = ma / mb if mb > 0 else float('inf')
            p_slower = mann_whitney_greater(before, after)
            p_faster = mann_whitney_greater(after, before)
            mark = ''
            if ratio > SLOWER:
                mark = 'SLOWER' if p_slower < P_LIMIT else 'noise'
                flagged += mark == 'SLOWER'
            elif ratio < FASTER and p_faster < P_LIMIT:
                mark = 'faster'
            p = p_slower if ratio >= 1 else p_faster
            rows.append([label, format_time(mb), f'±{spread(before, mb) * 50:.0f}%', format_time(ma),
                         f'±{spread(after, ma) * 50:.0f}%', f'{ratio:.3f}', f'{p:.3f}', mark, load])

    print(f'before: {sides[0].describe()}')
    print(f'after:  {sides[1].describe()}')
    print(f'started {start_time:%Y-%m-%d %H:%M} UTC, {os.cpu_count()} cores, '
          f'load average (1/5/15 min) {load_start[0]:.1f} {load_start[1]:.1f} {load_start[2]:.1f} at the start, '
          f'{load_end[0]:.1f} {load_end[1]:.1f} {load_end[2]:.1f} at the end; {args.turns} interleaved turns a '
          f'side, {args.clock}, min time {args.min_time} s; {elapsed / 60:.1f} min')
    print('median of the turns; ± half the turns\' range over the median; p: one-sided Mann-Whitney of the '
          'turns in the ratio\'s direction; load: 1-min load average over the program\'s turns')
    header = ['benchmark', 'before', '±', 'after', '±', 'after÷before', 'p', 'flag', 'load']
    widths = [max(len(str(r[i])) for r in rows + [header]) for i in range(len(header))]
    right = {1, 2, 3, 4, 5, 6}
    for r in [header, ['-' * w for w in widths]] + rows:
        print('  '.join(str(c).rjust(w) if i in right else str(c).ljust(w)
                        for i, (c, w) in enumerate(zip(r, widths))).rstrip())
    for note in notes:
        print(note)
    for r in groups:
        for big, small in ROW_RATIOS.get(r, []):
            shares = []
            for i, side in enumerate(sides):
                a, b = times[i][r].get(big), times[i][r].get(small)
                if a and b:
                    shares.append(f'{side.label} {statistics.median(a) / statistics.median(b):.2f}')
            print(f'{r}: {big} ÷ {small}: ' + ', '.join(shares))
    slower = [r[0] for r in rows if r[7] == 'SLOWER']
    print(f'{len(slower)} of {len(rows)} benchmarks more than {round((SLOWER - 1) * 100)} % slower beyond the '
          f'noise' + (': ' + ', '.join(slower) if slower else ''))

    if args.json:
        with open(args.json, 'w') as f:
            json.dump({'before': args.before, 'after': args.after, 'clock': args.clock,
                       'load_start': load_start, 'load_end': load_end,
                       'turns': {s.label: times[i] for i, s in enumerate(sides)}}, f, indent=1)
    return 1 if flagged else 0


if __name__ == '__main__':
    sys.exit(main())
