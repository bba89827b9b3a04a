#!/usr/bin/env python3
"""Checks scripts/packages.txt against what the source tree needs, so that a new Debian machine gets every
package before the step that uses it: package_list_test.py [SOURCE_DIR] (default: this checkout).

What is needed, read from the files themselves:
- a package named in a script, a CMake file or a test (an install-deps.sh or apt-get call, a dpkg check, a
  "Debian package NAME" in a message);
- a Python module imported by a Python file, a Python here-document of a script or a CMake check
  (tavrel_find_python_with); Debian packages a module M as python3-M, a GObject namespace N version V as
  gir1.2-N-V;
- a program that a CMake file (find_program), a script (command -v) or a Python test (shutil.which, the first
  word of a command list) looks for.

Then each script that can be started on its own (run.sh, test.sh, every script of scripts/ and of the tests
that is not only sourced) is followed line by line, into the scripts it runs, keeping the packages it has
installed so far. Where it configures CMake (natively or with a mingw-w64 toolchain) what that configuration
stops without must be installed by then; where it runs ctest on a Linux or a Windows build, what those tests
need; where it runs a Python here-document, the modules it imports."""
import ast
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

# Programs the tree looks for whose Debian package has another name (or depends on the one that has them); any
# other program P is taken to come from the package P. None: optional, the step using it says SKIP (exit 77)
# without it and the list does not install it. BASE: part of every Debian system.
BASE = "(base system)"
PROGRAMS = {
    "convert": "imagemagick",
    "dpkg": BASE,
    "dpkg-query": BASE,
    "makensis": "nsis",
    "node": None,
    "npm": None,
    "rm": BASE,
    "setpriv": BASE,
    "sh": BASE,
    "sleep": BASE,
    "useradd": BASE,
    "userdel": BASE,
    "wine": "wine32:i386",
    "wineserver": "wine64",
    "xmessage": "x11-utils",
    "xmllint": "libxml2-utils",
    "xprop": "x11-utils",
    "Xvfb": "xvfb",
}
# What find_package(NAME REQUIRED) and pkg_check_modules(... REQUIRED ... MODULE) find, and where Debian has it.
LIBRARIES = {
    "GTest": "libgtest-dev",
    "ICU": "libicu-dev",
    "PkgConfig": "pkg-config",
    "Python3": "python3",
    "Threads": "libc6-dev",
    "benchmark": "libbenchmark-dev",
    "gtk+-3.0": "libgtk-3-dev",
    "libsystemd": "libsystemd-dev",
    "nlohmann_json": "nlohmann-json3-dev",
    "x11": "libx11-dev",
    "x11-xcb": "libx11-xcb-dev",
    "xcb": "libxcb1-dev",
}
# Where a program is looked for when it is not on PATH (Debian's Wine keeps its loaders there).
PROGRAM_FOLDERS = ["/usr/lib/wine"]

SKIPPED_FOLDERS = {".git", "__pycache__", "node_modules", "_deps"}
PACKAGE_NAME = r"[a-z0-9][a-z0-9+.-]+(?::[a-z0-9]+)?"

failures = []
programs_seen = set()


def fail(message):
    if message not in failures:
        failures.append(message)
        print(f"FAILED: {message}", flush=True)


# ---------------------------------------------------------------------------------------------- the list
def read_list(path):
    """{stage: [packages]} of packages.txt; a line that is neither a stage nor a package is a failure."""
    stages = {}
    stage = None
    for number, raw in enumerate(path.read_text().splitlines(), 1):
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        if match := re.fullmatch(r"\[([a-z0-9-]+)\]", line):
            stage = match.group(1)
            if stage in stages:
                fail(f"{path.name}:{number}: the stage [{stage}] is opened twice")
            stages.setdefault(stage, [])
        elif re.fullmatch(PACKAGE_NAME, line):
            if stage is None:
                # A list without stages: everything in one, as install-deps.sh without arguments took it.
                stage = ""
                stages.setdefault(stage, [])
            if line in stages[stage]:
                fail(f"{path.name}:{number}: {line} is listed twice in [{stage}]")
            stages[stage].append(line)
        else:
            fail(f"{path.name}:{number}: neither a stage nor a package: {raw!r}")
    return stages


# ---------------------------------------------------------------------------------------------- the tree
def tree_files(root):
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = sorted(d for d in subfolders if d not in SKIPPED_FOLDERS and not d.startswith("build"))
        for name in sorted(files):
            yield Path(folder) / name


def is_shell(path):
    if path.suffix == ".sh":
        return True
    if path.suffix:
        return False
    try:
        first = path.read_bytes()[:64].split(b"\n")[0]
    except OSError:
        return False
    return first.startswith(b"#!") and first.endswith(b"sh")


def logical_lines(text):
    """(line number, line, here-document or None) of a shell text: continued lines joined, comments dropped, a
    here-document given whole with the line that opens it."""
    lines = text.splitlines()
    i = 0
    while i < len(lines):
        number = i + 1
        line = lines[i]
        while line.endswith("\\") and i + 1 < len(lines):
            i += 1
            line = line[:-1] + " " + lines[i].strip()
        i += 1
        stripped = line.strip()
        if stripped.startswith("#"):
            continue
        if match := re.search(r"<<-?\s*['\"]?([A-Za-z_]\w*)['\"]?", stripped):
            end = match.group(1)
            body = []
            while i < len(lines) and lines[i].strip() != end:
                body.append(lines[i])
                i += 1
            i += 1
            yield number, stripped, "\n".join(body)
        else:
            yield number, stripped, None


# ---------------------------------------------------------------------------------------------- Python
def stdlib_or_local(module, local_modules):
    return module in sys.stdlib_module_names or module in local_modules or module == "__future__"


def python_needs(source, where, local_modules):
    """[(package, why)] of the modules a Python text imports and the GObject namespaces it asks for."""
    try:
        tree = ast.parse(source)
    except SyntaxError as error:
        fail(f"{where}: not Python: {error}")
        return []
    needs = []
    for node in ast.walk(tree):
        names = []
        if isinstance(node, ast.Import):
            names = [alias.name for alias in node.names]
        elif isinstance(node, ast.ImportFrom) and node.level == 0 and node.module:
            names = [node.module]
        for name in names:
            top = name.split(".")[0]
            if not stdlib_or_local(top, local_modules):
                needs.append((module_package(top), f"{where} imports {top}"))
        if isinstance(node, ast.Call) and isinstance(node.func, ast.Attribute) and node.func.attr == "require_version":
            args = node.args
            if len(args) == 2 and isinstance(args[0], ast.Constant):
                namespace = str(args[0].value).lower()
                if isinstance(args[1], ast.Constant):
                    needs.append((f"gir1.2-{namespace}-{args[1].value}",
                                  f"{where} asks for {args[0].value} {args[1].value}"))
                else:
                    # The version comes from the caller: any packaged version of the namespace is taken as it.
                    needs.append((f"gir1.2-{namespace}-*", f"{where} asks for {args[0].value}"))
        if isinstance(node, ast.Call):
            for program in called_programs(node):
                needs.append((program_package(program, where), f"{where} runs {program}"))
    return needs


def called_programs(call):
    """The program of shutil.which("P") and of subprocess.run(["P", ...]) and its kin."""
    func = call.func
    name = func.attr if isinstance(func, ast.Attribute) else func.id if isinstance(func, ast.Name) else ""
    if name == "which" and call.args and isinstance(call.args[0], ast.Constant):
        return [call.args[0].value]
    if name in ("run", "Popen", "check_output", "check_call", "call") and call.args:
        first = call.args[0]
        if isinstance(first, ast.List) and first.elts and isinstance(first.elts[0], ast.Constant) \
                and isinstance(first.elts[0].value, str) and re.fullmatch(r"[\w.+-]+", first.elts[0].value):
            return [first.elts[0].value]
    return []


def module_package(module):
    return "python3-" + module.lower().replace("_", "-")


def library_package(name, where):
    if name not in LIBRARIES:
        fail(f"{where} finds {name}: say in LIBRARIES of {Path(__file__).name} which Debian package has it, "
             "and list that package")
        return None
    return LIBRARIES[name]


def program_package(program, where=None):
    programs_seen.add(program)
    return PROGRAMS.get(program, program)


# ---------------------------------------------------------------------------------------------- CMake
def cmake_files_by_platform(root):
    """{CMake file: "linux" | "windows" | "all"}: the platform whose configuration reads it, from the
    if(WIN32) / if(NOT WIN32) around each add_subdirectory and include, starting at the top."""
    platforms = {}

    def walk(path, platform):
        if path in platforms or not path.is_file():
            return
        platforms[path] = platform
        stack = []
        for line in path.read_text().splitlines():
            code = line.split("#")[0].strip()
            if match := re.match(r"if\s*\((.*)\)", code, re.IGNORECASE):
                condition = match.group(1)
                stack.append("linux" if re.search(r"\bNOT\s+WIN32\b", condition)
                             else "windows" if re.search(r"\bWIN32\b", condition) else None)
            elif re.match(r"else\s*\(", code, re.IGNORECASE) and stack and stack[-1]:
                stack[-1] = "windows" if stack[-1] == "linux" else "linux"
            elif re.match(r"endif\s*\(", code, re.IGNORECASE) and stack:
                stack.pop()
            elif match := re.match(r"(add_subdirectory|include)\s*\(\s*([^\s)]+)", code, re.IGNORECASE):
                target = match.group(2)
                target = target.replace("${PROJECT_SOURCE_DIR}", str(root)).replace("${CMAKE_SOURCE_DIR}", str(root))
                target = target.replace("${CMAKE_CURRENT_SOURCE_DIR}", str(path.parent))
                target = target.replace("${CMAKE_CURRENT_LIST_DIR}", str(path.parent))
                if "$" in target:
                    continue
                here = next((p for p in reversed(stack) if p), platform)
                child = (path.parent / target).resolve()
                if match.group(1).lower() == "add_subdirectory":
                    walk(child / "CMakeLists.txt", here)
                else:
                    walk(child, here)

    walk(root / "CMakeLists.txt", "all")
    for toolchain in (root / "cmake").glob("toolchain-mingw-*.cmake"):
        platforms.setdefault(toolchain, "windows")
    return platforms


def folder_platform(path, cmake_platforms):
    """The platform of the nearest CMakeLists.txt above path that a configuration reads ("all" if none)."""
    for folder in [path.parent, *path.parents]:
        lists = folder / "CMakeLists.txt"
        if lists in cmake_platforms:
            return cmake_platforms[lists]
    return "all"


def cmake_needs(path, text):
    """([(package, why)] that the configuration stops without, [(package, why)] it only uses)."""
    fatal, used = [], []
    messages = " ".join(re.findall(r"message\s*\(\s*FATAL_ERROR([^)]*)\)", text, re.IGNORECASE))
    for module in re.findall(r"tavrel_find_python_with\s*\(\s*(\w+)", text):
        need = (module_package(module), f"{path} checks for the Python module {module}")
        (fatal if module in messages else used).append(need)
    for package in re.findall(r"\(Debian(?: package|:) (" + PACKAGE_NAME + r")\)", text):
        need = (package.rstrip("."), f"{path} names the Debian package {package}")
        (fatal if package in messages else used).append(need)
    for call in re.findall(r"find_program\s*\(([^)]*)\)", text, re.IGNORECASE):
        words = call.split()
        names = words[2:words.index("PATHS")] if "NAMES" in words[1:2] and "PATHS" in words else \
            words[2:] if "NAMES" in words[1:2] else words[1:2]
        for program in names:
            if program.isupper():
                continue
            package = program_package(program, str(path))
            if package:
                used.append((package, f"{path} looks for {program}"))
    for call in re.findall(r"find_package\s*\(([^)]*)\)", text, re.IGNORECASE):
        words = call.split()
        if "REQUIRED" in words:
            used.append((library_package(words[0], path), f"{path} finds {words[0]}"))
    for call in re.findall(r"pkg_check_modules\s*\(([^)]*)\)", text, re.IGNORECASE):
        for module in call.split()[1:]:
            if not module.isupper():
                used.append((library_package(module, path), f"{path} finds {module}"))
    return fatal, used


def toolchain_needs(path, text):
    """The compiler a mingw-w64 toolchain file names: Debian's g++-mingw-w64-ARCH-posix."""
    return [(f"g++-mingw-w64-{arch.replace('_', '-')}-posix", f"{path} compiles with {arch}-w64-mingw32-g++-posix")
            for arch in re.findall(r"TAVREL_MINGW_TRIPLE\s+(\w+)-w64-mingw32", text)]


# ---------------------------------------------------------------------------------------------- shell
def shell_named_packages(line):
    """Packages a shell line names outright: apt-get/apt install, dpkg -s, dpkg-query -W."""
    names = []
    if match := re.search(r"\bapt(?:-get)?\b.*\binstall\b(.*)", line):
        names += [w for w in match.group(1).split() if re.fullmatch(PACKAGE_NAME, w)]
    if match := re.search(r"\bdpkg(?:-query)?\s+(?:-s|--status|-W|--show)\s+(?:-f\s*=?\s*'[^']*'\s*)?(\S+)", line):
        word = match.group(1).strip("'\"")
        if re.fullmatch(PACKAGE_NAME, word):
            names.append(word)
    return names


class Tree:
    def __init__(self, root):
        self.root = root
        self.files = [p for p in tree_files(root)]
        self.local_modules = {p.stem for p in self.files if p.suffix == ".py"} | \
            {p.parent.name for p in self.files if p.name == "__init__.py"}
        self.stages = read_list(root / "scripts/packages.txt")
        self.listed = {p for packages in self.stages.values() for p in packages}
        self.cmake_platforms = cmake_files_by_platform(root)
        # What a configuration stops without, per platform, and what the tests of each platform need.
        self.configure = {"linux": [], "windows": []}
        self.tests = {"linux": [], "windows": []}
        self.anywhere = []
        self.scripts = {}
        self.toolchains = {}
        self.read()

    def rel(self, path):
        return str(path.relative_to(self.root))

    def read(self):
        for path in self.files:
            name = self.rel(path)
            if path.name == "CMakeLists.txt" or path.suffix == ".cmake":
                platform = self.cmake_platforms.get(path)
                fatal, used = cmake_needs(name, path.read_text())
                self.anywhere += fatal + used
                if path.name.startswith("toolchain-"):
                    self.toolchains[path.name] = toolchain_needs(name, path.read_text())
                    self.anywhere += self.toolchains[path.name]
                if platform is None:
                    continue
                for p in ("linux", "windows"):
                    if platform in (p, "all"):
                        self.configure[p] += fatal
            elif path.suffix == ".py":
                needs = python_needs(path.read_text(), name, self.local_modules)
                self.anywhere += needs
                platform = folder_platform(path, self.cmake_platforms)
                # A Python file under a folder of both platforms' configurations runs with the Linux tests.
                self.tests["windows" if platform == "windows" else "linux"] += needs
            elif is_shell(path):
                self.scripts[name] = path.read_text()
        for name, text in self.scripts.items():
            for number, line, body in logical_lines(text):
                where = f"{name}:{number}"
                self.anywhere += [(p, f"{where} names {p}") for p in shell_named_packages(line)]
                self.anywhere += [(p, f"{where} installs {p}") for p in self.install_args(name, line) or []]
                for program in re.findall(r"command -v ([\w.+-]+)", line):
                    package = program_package(program, where)
                    if package:
                        self.anywhere.append((package, f"{where} looks for {program}"))
                if body is not None and re.search(r"\bpython3?\b", line):
                    self.anywhere += python_needs(body, where, self.local_modules)

    def install_args(self, name, line):
        """The packages an install-deps.sh call on this line installs (None when it is no such call)."""
        match = re.search(r"install-deps\.sh((?:\s+[^\s;&|<>]+)*)", line)
        # The script itself, and its name inside a quoted text, install nothing.
        if not match or name == "scripts/install-deps.sh" or line[:match.start()].count('"') % 2:
            return None
        packages = []
        for word in match.group(1).split():
            word = word.strip("'\"")
            if word.startswith('${') and word.endswith('[@]}'):
                # An array of the same script: packages=(...) over one or more lines.
                array = re.search(re.escape(word[2:-4]) + r"=\(([^)]*)\)", self.scripts[name], re.DOTALL)
                packages += array.group(1).split() if array else []
            elif word in self.stages:
                packages += self.stages[word]
            elif word.startswith(("-", "$", ">")):
                continue
            else:
                packages.append(word)
        if not match.group(1).split():
            # Without arguments: the whole list, as it was before the list had stages.
            packages = sorted(self.listed)
        return packages

    # ------------------------------------------------------------------------ following a script
    def follow(self, name, installed, trail):
        """Walks script name, adding to installed what it installs, checking each step's needs."""
        if name in trail or name not in self.scripts:
            return
        trail = trail + [name]
        for number, line, body in logical_lines(self.scripts[name]):
            where = f"{' > '.join(trail)}:{number}"
            packages = self.install_args(name, line)
            if packages is not None:
                installed |= set(packages)
                continue
            for called in re.findall(r"((?:scripts|tests|bench|tools)/[\w/.-]+\.sh|\./(?:run|test)\.sh|"
                                     r"private-desktop\.sh)", line):
                called = called.lstrip("./") if called.startswith("./") else called
                if "/" not in called:
                    called = "scripts/" + called
                self.follow(called, installed, trail)
            if body is not None and re.search(r"\bpython3?\b", line):
                self.require(python_needs(body, where, self.local_modules), installed, where, "a Python here-document")
            if re.search(r"(^|[\s(])cmake\s+-S\b", line):
                platform = "windows" if "toolchain-mingw" in line else "linux"
                needs = list(self.configure[platform])
                # The toolchain named, or every one where its name is made up at run time.
                for toolchain, compiler in self.toolchains.items():
                    if toolchain in line or (platform == "windows" and "toolchain-mingw-$" in line):
                        needs += compiler
                self.require(needs, installed, where, f"the {platform} CMake configuration")
            if re.search(r"(^|[\s(])ctest\b", line):
                platform = "windows" if re.search(r"win(32|64)", line) else "linux"
                self.require(self.configure[platform] + self.tests[platform], installed, where,
                             f"the {platform} tests")

    def require(self, needs, installed, where, step):
        for package, why in needs:
            if package in (None, BASE) or self.has(package, installed):
                continue
            fail(f"{where}: {step} needs {package} ({why}), which is not installed before this step")

    @staticmethod
    def has(package, installed):
        if package.endswith("*"):
            return any(p.startswith(package[:-1]) for p in installed)
        return package in installed


def owners_of(paths):
    """{path: {package}} of the installed files among paths (one dpkg -S for all of them)."""
    result = subprocess.run(["dpkg", "-S", *paths], capture_output=True, text=True)
    owners = {}
    for line in result.stdout.splitlines():
        packages, _, path = line.partition(": ")
        owners.setdefault(path, set()).update(p.strip().split(":")[0] for p in packages.split(","))
    return owners


def installed_depends():
    """{package: [packages it depends on]} of every installed package (names without architecture)."""
    result = subprocess.run(["dpkg-query", "-W", "-f=${Package}\\t${Status}\\t${Depends},${Pre-Depends}\\n"],
                            capture_output=True, text=True)
    depends = {}
    for line in result.stdout.splitlines():
        name, status, needs = (line.split("\t") + ["", ""])[:3]
        if "install ok installed" in status:
            words = [choice.strip().split(" ")[0] for alternative in needs.split(",") for choice in alternative.split("|")]
            depends.setdefault(name, []).extend(w.split(":")[0] for w in words if w)
    return depends


def closure(package, depends):
    """package and every installed package it depends on, directly or not."""
    seen, todo = set(), [package.split(":")[0]]
    while todo:
        name = todo.pop()
        if name not in seen and name in depends:
            seen.add(name)
            todo += depends[name]
    return seen


def check_tables():
    """Where a program of PROGRAMS or a pkg-config module of LIBRARIES is installed here, it comes from the
    package the table says, or from one that package depends on."""
    found = {}
    for program in sorted(programs_seen):
        package = program_package(program)
        if package in (None, BASE):
            continue
        path = next((str(Path(f) / program) for f in PROGRAM_FOLDERS if (Path(f) / program).exists()), None) \
            or shutil.which(program)
        if path:
            found[f"the program {program}"] = (package, {path, os.path.realpath(path)})
    for module, package in LIBRARIES.items():
        if module[0].isupper() or "_" in module:
            continue
        result = subprocess.run(["pkg-config", "--path", module], capture_output=True, text=True)
        if result.returncode == 0:
            path = result.stdout.strip()
            found[f"the pkg-config module {module}"] = (package, {path, os.path.realpath(path)})
    if not found:
        return
    owners = owners_of(sorted({path for _, paths in found.values() for path in paths}))
    depends = installed_depends()
    for what, (package, paths) in found.items():
        owner = set().union(*(owners.get(path, set()) for path in paths))
        if owner and not owner & closure(package, depends):
            fail(f"{what} ({min(paths)}) comes from {', '.join(sorted(owner))} here, which {package} does not bring")


def main():
    root = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parents[2]).resolve()
    tree = Tree(root)
    print(f"{len(tree.stages)} stages, {len(tree.listed)} packages; {len(tree.scripts)} scripts, "
          f"{len(tree.anywhere)} needs found", flush=True)
    if "" not in tree.stages:
        for stage in tree.stages:
            if not any(re.search(r"install-deps\.sh\b[^\n]*\b" + re.escape(stage) + r"\b", text)
                       for text in tree.scripts.values()):
                fail(f"no script installs the stage [{stage}]")
    for package, why in tree.anywhere:
        if package not in (None, BASE) and not tree.has(package, tree.listed):
            hint = f" (if another package has {why.split()[-1]}, say which in PROGRAMS of {Path(__file__).name})" \
                if " runs " in why or " looks for " in why else ""
            fail(f"{why}, but no stage of scripts/packages.txt installs {package}{hint}")
    for name, text in sorted(tree.scripts.items()):
        # A script that is only sourced is followed from the ones that source it.
        if text.startswith("#!"):
            tree.follow(name, set(), [])
    check_tables()
    print("PASSED" if not failures else f"{len(failures)} checks failed", flush=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
