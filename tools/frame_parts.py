#!/usr/bin/env python3
"""Where a window run's frames go, part by part.

    tools/frame_parts.py TRACE [PERF_SCRIPT] [--last N] [--longest K]

TRACE is what a run writes with MIVREL_FRAME_TRACE=TRACE (one line per drawn
frame, its parts' ends on the steady clock). PERF_SCRIPT, optional, is the
text of a profile of the same run taken on the cores the game ran on, its
samples stamped with the same clock:

    MIVREL_FRAME_TRACE=/tmp/t LP_NUM_THREADS=2 taskset -c 6,7 xvfb-run -a \\
        perf record -k CLOCK_MONOTONIC -e cpu-clock -F 4999 -C 6,7 -o /tmp/p -- \\
        build/bench/bench_city_scene --benchmark_filter=BM_CityWindowFrame/
    perf script -i /tmp/p -F comm,tid,cpu,time > /tmp/p.txt
    tools/frame_parts.py /tmp/t /tmp/p.txt

Prints the median and the 99th percentile of the frames, each part's mean
length and, with a profile, the share of the cores' time each kind of thread
had in it (the main thread, each rasteriser worker, the X server, idle);
then the same for the longest frames, and those frames one by one with what
happened in them (physics steps, flushes, the cache's purge, uploads).
"""
import bisect
import collections
import re
import statistics
import sys

PARTS = [('logic', 'start', 'logic'), ('canvas', 'logic', 'canvas'), ('view', 'canvas', 'viewSent'),
         ('swap', 'viewSent', 'shown'), ('rest', 'shown', 'drawn'), ('end', 'drawn', 'end'),
         ('between', 'end', 'next')]
STAMPS = ('start', 'logic', 'canvas', 'viewSent', 'shown', 'drawn', 'end')


def read_trace(path):
    frames = []
    for line in open(path):
        f = line.split()
        if not f or f[0] != 'frame':
            continue
        d = dict(zip(f[0::2], f[1::2]))
        for k in STAMPS:
            d[k] = int(d[k]) / 1e9
        frames.append(d)
    for a, b in zip(frames, frames[1:]):
        a['next'] = b['start']
    if frames:
        frames[-1]['next'] = frames[-1]['end']
    return frames


def read_profile(path):
    rows = []
    for line in open(path):
        m = re.match(r'\s*(.+?)\s+(\d+)\s+\[(\d+)\]\s+([\d.]+):', line)
        if m:
            rows.append((float(m[4]), m[1]))
    rows.sort()
    return rows


def kind(comm):
    if comm == 'swapper':
        return 'idle'
    if comm.startswith('llvmpipe'):
        return 'raster' + comm.split('-')[-1]
    if comm.startswith('Xvfb') or comm == 'Xorg':
        return 'X'
    return 'main'


def report(frames, rows, title):
    times = [r[0] for r in rows]
    length = statistics.mean(d['next'] - d['start'] for d in frames) * 1e3
    print('== %s: %d frames, %.2f ms each on average' % (title, len(frames), length))
    kinds = ('main', 'raster0', 'raster1', 'X', 'idle')
    for name, a, b in PARTS:
        mean = statistics.mean(d[b] - d[a] for d in frames) * 1e3
        line = '  %-8s %6.2f ms' % (name, mean)
        if rows:
            c = collections.Counter()
            for d in frames:
                for _, comm in rows[bisect.bisect_left(times, d[a]):bisect.bisect_left(times, d[b])]:
                    c[kind(comm)] += 1
            n = sum(c.values()) or 1
            line += '  ' + ' '.join('%s %3.0f%%' % (k, 100 * c[k] / n) for k in kinds)
        print(line)


def main(argv):
    # --last N and --longest K, or --last=N and --longest=K
    args, opts, rest = [], {}, list(argv[1:])
    while rest:
        a = rest.pop(0)
        if not a.startswith('--'):
            args.append(a)
        elif '=' in a:
            name, value = a[2:].split('=', 1)
            opts[name] = value
        elif rest:
            opts[a[2:]] = rest.pop(0)
    if not args:
        print(__doc__)
        return 2
    frames = read_trace(args[0])[-int(opts.get('last', 600)):]
    if not frames:
        print('no frames in', args[0])
        return 1
    rows = read_profile(args[1]) if len(args) > 1 else []
    length = sorted((d['end'] - d['start']) * 1e3 for d in frames)
    print('frames %d: p50 %.2f ms, p99 %.2f ms, max %.2f ms' %
          (len(length), length[len(length) // 2], length[min(len(length) - 1, len(length) * 99 // 100)],
           length[-1]))
    report(frames, rows, 'all')
    longest = sorted(frames, key=lambda d: d['end'] - d['start'])[-int(opts.get('longest', 10)):]
    report(longest, rows, 'longest')
    for d in longest:
        print('  %5.1f ms: ' % ((d['end'] - d['start']) * 1e3) +
              ' '.join('%s %.1f' % (n, (d[b] - d[a]) * 1e3) for n, a, b in PARTS[:-1]) +
              ' | steps %s flushes %s purged %s cells %s textures %s meshes %s triangles %s draws %s' %
              (d['steps'], d['flushes'], d['purged'], d['cells'], d['textures'], d['meshes'], d['triangles'],
               d['draws']))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
