#!/usr/bin/env bash
# Compiles every source file of the program for Windows, syntax only, with
# MinGW-w64's g++: the Q_OS_WIN branches are compiled against Qt's own
# headers with the Windows SDK headers of MinGW-w64, and no Linux system
# header is within reach. It catches what only a Windows build would see (a
# misspelt Win32 call, a missing include, a POSIX call outside its #ifdef)
# without a Windows machine. It is not MSVC, and nothing is linked or run.
#
# Usage: scripts/windows_compile.sh BUILD_DIR
# BUILD_DIR is a configured Linux build tree: its compile_commands.json gives
# each file's definitions and include folders, and its uic output the
# generated layout headers. Stops at the first file that fails.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:?usage: windows_compile.sh BUILD_DIR}" && pwd)"

compiler=""
# The POSIX thread model: the Win32 one of g++ 12 has no std::stop_token.
for candidate in x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++; do
    if command -v "$candidate" >/dev/null; then
        compiler="$candidate"
        break
    fi
done
if [ -z "$compiler" ]; then
    echo "windows_compile.sh: no x86_64-w64-mingw32-g++ (Debian: g++-mingw-w64-x86-64-posix)" >&2
    exit 1
fi

# The layouts' headers come from uic; an up-to-date tree builds nothing here.
cmake --build "$build" --target kestrune_gui_autogen >/dev/null

# The few third-party headers the sources use live in /usr/include beside
# every Linux header; a folder of links hands over just those.
work="$build/windows-compile"
rm -rf "$work"
mkdir -p "$work/include"
for header in nlohmann archive.h archive_entry.h; do
    ln -s "/usr/include/$header" "$work/include/$header"
done

python3 - "$root" "$build" "$work" <<'EOF'
import json, os, shlex, sys

root, build, work = sys.argv[1:4]
commands = json.load(open(os.path.join(build, "compile_commands.json")))
src = os.path.join(root, "src") + os.sep
lines = []
seen = set()
for entry in commands:
    source = entry["file"]
    if not source.startswith(src) or source in seen:
        continue
    seen.add(source)
    words = shlex.split(entry["command"]) if "command" in entry else entry["arguments"]
    flags = []
    words = iter(words[1:])
    for word in words:
        if word in ("-I", "-isystem"):
            word += next(words)
        if word.startswith("-D"):
            flags.append(word)
            continue
        for option in ("-isystem", "-I"):
            if not word.startswith(option):
                continue
            folder = word[len(option):].strip()
            if "/mkspecs/" in folder:
                # Qt's platform folder of the target, not of the build machine.
                folder = os.path.join(os.path.dirname(folder), "win32-g++")
            elif not (folder.startswith((root, build)) or "/qt6" in folder):
                break
            flags += [option, folder]
            break
    flags += ["-isystem", os.path.join(work, "include")]
    lines.append((source, " ".join(shlex.quote(word) for word in flags + [source])))
# A file that no target builds would pass here unseen.
every = {os.path.join(folder, name)
         for folder, _, names in os.walk(src) for name in names if name.endswith(".cpp")}
if every - seen:
    sys.exit("windows_compile.sh: not in compile_commands.json: " + " ".join(sorted(every - seen)))
with open(os.path.join(work, "files"), "w") as out:
    out.write("".join(line + "\n" for _, line in sorted(lines)))
print(f"Compiling {len(lines)} files for Windows")
EOF

# xargs stops at the first file that exits with 255.
export compiler
xargs -P 2 -L 1 bash -c '
    "$compiler" -std=c++20 -fsyntax-only -Wall -Wextra -Wpedantic -Werror -DUNICODE -D_UNICODE \
        "$@" || { echo "Windows compile failed: ${@: -1}" >&2; exit 255; }' _ <"$work/files"
echo "Windows compile: every source file passed"
