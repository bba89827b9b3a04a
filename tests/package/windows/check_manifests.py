#!/usr/bin/env python3
"""Reads the application manifest back from each Windows program given (resource type 24, id 1) and checks
what Windows takes from it: DPI awareness per monitor (v2, with the older per-monitor forms as fallback),
Common Controls 6, the supported Windows versions 7 to 11, and no request for administrator rights."""
import sys
import xml.etree.ElementTree as ET

import pefile

RT_MANIFEST = 24
ASM_V1 = "urn:schemas-microsoft-com:asm.v1"
COMPAT = "urn:schemas-microsoft-com:compatibility.v1"
SETTINGS_2005 = "http://schemas.microsoft.com/SMI/2005/WindowsSettings"
SETTINGS_2016 = "http://schemas.microsoft.com/SMI/2016/WindowsSettings"
SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}


def manifest_of(path):
    pe = pefile.PE(path)
    if not hasattr(pe, "DIRECTORY_ENTRY_RESOURCE"):
        return None
    for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if kind.id != RT_MANIFEST:
            continue
        for name in kind.directory.entries:
            if name.id != 1:
                continue
            lang = name.directory.entries[0]
            return pe.get_data(lang.data.struct.OffsetToData, lang.data.struct.Size)
    return None


def problems_of(path):
    data = manifest_of(path)
    if data is None:
        return ["no manifest resource (type 24, id 1)"]
    root = ET.fromstring(data)
    found = []

    def text_of(namespace, tag):
        element = root.find(f".//{{{namespace}}}{tag}")
        return None if element is None else (element.text or "").strip()

    awareness = text_of(SETTINGS_2016, "dpiAwareness")
    if awareness is None or awareness.split(",")[0].strip() != "PerMonitorV2":
        found.append(f"dpiAwareness is {awareness!r}, not PerMonitorV2 first")
    if text_of(SETTINGS_2005, "dpiAware") not in ("true/pm", "True/PM"):
        found.append("dpiAware is not true/pm (the per-monitor form of Windows 8.1)")

    controls = [
        identity
        for identity in root.iterfind(f".//{{{ASM_V1}}}dependentAssembly/{{{ASM_V1}}}assemblyIdentity")
        if identity.get("name") == "Microsoft.Windows.Common-Controls"
    ]
    if not controls or controls[0].get("version") != "6.0.0.0" or \
            controls[0].get("publicKeyToken") != "6595b64144ccf1df":
        found.append("no dependency on Common Controls 6.0.0.0")

    supported = {element.get("Id", "").lower() for element in root.iterfind(f".//{{{COMPAT}}}supportedOS")}
    for guid, name in SUPPORTED_OS.items():
        if guid not in supported:
            found.append(f"{name} is not among the supported systems")

    level = root.find(".//{urn:schemas-microsoft-com:asm.v3}requestedExecutionLevel")
    if level is None or level.get("level") != "asInvoker":
        found.append("the execution level is not asInvoker")
    return found


def main(paths):
    failed = False
    for path in paths:
        problems = problems_of(path)
        for problem in problems:
            print(f"{path}: {problem}")
        if problems:
            failed = True
        else:
            print(f"{path}: manifest with PerMonitorV2, Common Controls 6, Windows 7 to 11")
    return 1 if failed or not paths else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
