#!/usr/bin/env python3
"""Runs the menu2asm examples of the README as they stand there.

The programs are installed as ./dev.sh start installs them, into a scratch home's
~/.local/share/Menueditor, and found through the README's own PATH line. The examples run
on the menu file of the example under "File formats": each command of the sh blocks must
succeed, the walk must show the screen the README shows, and each "$ command" of the
transcript must print exactly the lines below it, on that menu file with the function text
of "Kontrast" that the README names for it.

Usage: readme_examples.py README.md BUILD_DIR
"""
import os
import re
import subprocess
import sys
import tempfile

failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message, file=sys.stderr)


def section(text, title):
    start = text.index("\n## " + title + "\n")
    rest = text[start + len(title) + 5:]
    end = rest.find("\n## ")
    return rest if end < 0 else rest[:end]


def blocks(text):
    """The fenced blocks of a text as (language, lines)."""
    return [(language, body.splitlines()) for language, body in re.findall(r"```(\w*)\n(.*?)```", text, re.S)]


def run(command, folder, environment):
    return subprocess.run(["bash", "-o", "pipefail", "-c", command], cwd=folder, env=environment,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)


def write_menu(folder, lines):
    with open(os.path.join(folder, "Menü.txt"), "wb") as menu:
        menu.write("".join(line + "\r\n" for line in lines).encode("cp1252"))


def main():
    readme_path, build_dir = sys.argv[1:3]
    with open(readme_path, encoding="utf-8") as readme:
        text = readme.read()
    tool = section(text, "menu2asm")
    tool_blocks = blocks(tool)
    menu = next(lines for language, lines in blocks(section(text, "File formats")) if lines[0].startswith("1-"))

    path_lines = [line for language, lines in tool_blocks if language == "sh"
                  for line in lines if line.startswith("export PATH=")]
    if len(path_lines) != 1:
        sys.exit("the README has %d lines that put menu2asm on the PATH, not one" % len(path_lines))
    commands = [line for language, lines in tool_blocks if language == "sh"
                for line in lines if line.startswith("menu2asm ")]
    transcripts = [lines for language, lines in tool_blocks if language == "" and lines[0].startswith("$ ")]
    screens = [lines for language, lines in tool_blocks if language == "" and lines[0].startswith("-- ")]
    if len(commands) < 8 or len(transcripts) != 1 or len(screens) != 1:
        sys.exit("the README's menu2asm section no longer has the examples this test knows: %d commands, "
                 "%d transcripts, %d screens" % (len(commands), len(transcripts), len(screens)))

    with tempfile.TemporaryDirectory() as scratch:
        home = os.path.join(scratch, "home")
        subprocess.run(["cmake", "--install", build_dir, "--prefix",
                        os.path.join(home, ".local", "share", "Menueditor")],
                       check=True, stdout=subprocess.DEVNULL)
        environment = {key: value for key, value in os.environ.items()
                       if key not in ("XDG_DATA_HOME", "MENUEDITOR_HOME")}
        environment["HOME"] = home
        environment["PATH"] = "/usr/bin:/bin"
        environment.setdefault("ASAN_OPTIONS", "detect_leaks=0")
        work = os.path.join(scratch, "Gerät")
        os.mkdir(work)
        write_menu(work, menu)

        walk_output = ""
        for command in commands:
            done = run(path_lines[0] + "\n" + command, work, environment)
            output = done.stdout.decode()
            if done.returncode != 0:
                fail("%s: exit %d\n%s" % (command, done.returncode, output))
            if "--walk" in command:
                walk_output = output
        print("%d commands of the README ran" % len(commands))
        with open(os.path.join(work, "Menü.asm"), "rb") as asm, open(os.path.join(work, "menu.inc"), "rb") as inc:
            if asm.read() != inc.read():
                fail("menu.inc is not what Menü.asm holds")
        if "\n".join(screens[0]) + "\n" not in walk_output:
            fail("the walk does not show the README's screen:\n" + walk_output)

        # "after the function text of "Kontrast" became `A`, and then `B`:" gives the
        # function text for each command of the transcript in turn.
        became = re.search(r'after the function text of "Kontrast" became\s+(.*?):\n', tool, re.S)
        texts = re.findall(r"`([^`]+)`", became.group(1)) if became else []
        transcript = transcripts[0]
        starts = [i for i, line in enumerate(transcript) if line.startswith("$ ")]
        if len(texts) != len(starts):
            sys.exit("the README gives %d function texts of Kontrast for %d commands" % (len(texts), len(starts)))
        write_menu(work, menu)
        run(path_lines[0] + "\nmenu2asm Menü.txt", work, environment)
        for number, start in enumerate(starts):
            changed = [re.sub(r"^(\d[\d.]*-Kontrast)\|.*$", lambda m: m.group(1) + "|" + texts[number], line)
                       for line in menu]
            if changed == menu:
                fail("the README's menu has no entry Kontrast")
            write_menu(work, changed)
            end = starts[number + 1] if number + 1 < len(starts) else len(transcript)
            command = transcript[start][2:]
            expected = "".join(line + "\n" for line in transcript[start + 1:end])
            done = run(path_lines[0] + "\n" + command, work, environment)
            if done.stdout.decode() != expected:
                fail("%s printed\n%s\ninstead of\n%s" % (command, done.stdout.decode(), expected))
            if done.returncode != 1:
                fail("%s: exit %d, not 1 for an error" % (command, done.returncode))
        print("%d commands of the transcript printed what the README shows" % len(starts))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
