#!/usr/bin/env python3
"""Fails when two files of one folder define the same file-local name.

The unity build puts up to 16 files of one folder of a target in one batch,
so that a helper in an anonymous namespace, or a static function or variable
at namespace scope, meets every helper of the files batched with it: two of
the same name break the build or not only by where the batches happen to
split. The compiler decides here, not a reading of the text: for each
folder of a target whose files the build compiles in more than one batch
one file including all of them is checked with the flags of the folder's
batches (-fsyntax-only), as a batch of the whole folder would be.

Usage: tools/unity_check.py BUILD_DIR [-j JOBS]
  BUILD_DIR: a configured build folder (its compile_commands.json).
       tools/unity_check.py --folder DIR --compiler CXX
  checks the .cpp files of DIR as one with the compiler alone (its test).
"""

import argparse
import collections
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
TARGET_DIR = re.compile(r'CMakeFiles/([^/]+)\.dir/')


def batch_files(path, root):
    """The sources a unity batch includes, absolute; None when not a batch."""
    name = os.path.basename(path)
    ours = os.path.basename(os.path.dirname(path)) == 'unity'
    cmakes = re.fullmatch(r'unity_\d+_cxx\.cxx', name) is not None
    if not (ours or cmakes):
        return None
    with open(path, encoding='utf-8') as f:
        text = f.read()
    files = []
    for included in INCLUDE.findall(text):
        full = included if os.path.isabs(included) else os.path.join(root, included)
        files.append(os.path.normpath(full))
    return files


def target_of(entry):
    """The target of a compile command, from its object's folder."""
    args = entry.get('arguments') or shlex.split(entry['command'])
    out = args[args.index('-o') + 1] if '-o' in args else entry.get('output', '')
    found = TARGET_DIR.search(out)
    if found:
        return found.group(1)
    # Our own batches are named <target>_<n>.cpp.
    return re.sub(r'_\d+\.cpp$', '', os.path.basename(entry['file']))


def syntax_command(entry, source):
    """The entry's command, checking `source` instead of compiling its file."""
    args = entry.get('arguments') or shlex.split(entry['command'])
    kept = []
    skip = False
    for arg in args:
        if skip:
            skip = False
            continue
        if arg in ('-o', '-c', '-MF', '-MT', '-MQ'):
            skip = arg != '-c'
            continue
        if arg in ('-MD', '-MMD') or arg == entry['file']:
            continue
        kept.append(arg)
    return kept + ['-fsyntax-only', '-w', source]


def groups(build, root):
    """(target, folder) -> {'files': [...], 'units': n, 'entry': entry}."""
    with open(os.path.join(build, 'compile_commands.json'), encoding='utf-8') as f:
        entries = json.load(f)
    found = collections.OrderedDict()
    for entry in entries:
        source = os.path.normpath(os.path.join(entry['directory'], entry['file']))
        if not source.endswith(('.cpp', '.cxx', '.cc')):
            continue
        files = batch_files(source, root)
        # A file compiled alone by rule (flags of its own, generated) never
        # meets another.
        if files is None:
            continue
        target = target_of(entry)
        folders = collections.OrderedDict()
        for file in files:
            if not file.startswith(root + os.sep) or file.startswith(os.path.abspath(build) + os.sep):
                continue  # generated, or outside the project
            folders.setdefault(os.path.dirname(file), []).append(file)
        for folder, members in folders.items():
            group = found.setdefault((target, folder), {'files': [], 'units': 0, 'entry': entry})
            group['files'] += members
            group['units'] += 1
    return found


def check(build, root, target, folder, group):
    work = os.path.join(build, 'unity-check')
    os.makedirs(work, exist_ok=True)
    relative = os.path.relpath(folder, root)
    source = os.path.join(work, target + '__' + re.sub(r'\W', '_', relative) + '.cpp')
    with open(source, 'w', encoding='utf-8') as f:
        f.write('/* generated: every file of %s in %s at once */\n' % (relative, target))
        for file in sorted(set(group['files'])):
            f.write('#include "%s"\n' % file)
    command = syntax_command(group['entry'], source)
    done = subprocess.run(command, cwd=group['entry']['directory'], capture_output=True, text=True)
    return target, relative, done.returncode, done.stdout + done.stderr


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('build', nargs='?')
    parser.add_argument('--folder')
    parser.add_argument('--compiler', default='c++')
    parser.add_argument('-j', '--jobs', type=int, default=os.cpu_count() or 1)
    parser.add_argument('--root', default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    options = parser.parse_args()
    if options.folder:
        folder = os.path.abspath(options.folder)
        root = build = os.path.dirname(folder)
        files = sorted(os.path.join(folder, f) for f in os.listdir(folder) if f.endswith('.cpp'))
        entry = {'directory': folder, 'file': '', 'arguments': [options.compiler, '-std=c++20']}
        todo = [(('folder', folder), {'files': files, 'units': len(files), 'entry': entry})]
        scratch = tempfile.TemporaryDirectory()
        build = scratch.name
    else:
        build = os.path.abspath(options.build)
        root = os.path.abspath(options.root)
        # A folder compiled in one batch is checked by the build itself.
        todo = [(key, group) for key, group in groups(build, root).items()
                if group['units'] > 1 and len(set(group['files'])) > 1]
    failed = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, options.jobs)) as pool:
        runs = [pool.submit(check, build, root, target, folder, group) for (target, folder), group in todo]
        for run in runs:
            target, folder, status, output = run.result()
            if status != 0:
                failed.append(folder)
                errors = [line for line in output.splitlines() if 'error' in line or 'previous' in line]
                print('%s (%s): its files do not compile as one batch:' % (folder, target))
                print('\n'.join('  ' + line for line in errors[:20]))
    print('unity check: %d folders checked as one batch, %d failed' % (len(todo), len(failed)))
    if failed:
        print('Give the clashing file-local names of each folder above names unique in the folder.')
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
