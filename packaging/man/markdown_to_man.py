#!/usr/bin/env python3
"""Turns the manual page's source, a small part of Markdown, into roff for man(7).

Usage: markdown_to_man.py SOURCE OUTPUT NAME SECTION VERSION

The source knows: "# HEADING" (a section), "## HEADING" (a subsection), paragraphs
separated by blank lines, "* TERM" followed by lines indented by four spaces (a term and
its description), "* TEXT" followed by lines indented by two spaces (an item of a bulleted
list), fenced blocks of lines shown as they are, `code` (bold) and *argument*
(italic) within lines, and **bold**.
"""
import re
import sys


def escape(text):
    return text.replace("\\", "\\e")


def inline(text):
    def code(match):
        return "\\fB" + escape(match.group(1)).replace("-", "\\-") + "\\fR"

    parts = re.split(r"(`[^`]+`)", text)
    out = []
    for part in parts:
        if part.startswith("`") and part.endswith("`") and len(part) > 1:
            out.append(code(re.match(r"`(.*)`", part)))
        else:
            part = escape(part)
            part = re.sub(r"\*\*([^*]+)\*\*", r"\\fB\1\\fR", part)
            part = re.sub(r"\*([^*]+)\*", r"\\fI\1\\fR", part)
            out.append(part)
    return "".join(out)


def line_start(text):
    # A line that begins with a period or an apostrophe would be read as a request, and one
    # that begins with a blank breaks the filled line before it.
    return "\\&" + text if text[:1] in (".", "'", " ", "\t") else text


def filled(text):
    """A line of running text: its indentation means nothing once the text is filled."""
    return line_start(inline(text.strip()))


def convert(source, name, section, version):
    out = [f'.TH {name.upper()} {section} "" "{name} {version}" "User Commands"']
    lines = source.splitlines()
    section_name = ""
    i = 0
    while i < len(lines):
        line = lines[i]
        if not line.strip():
            i += 1
        elif line.startswith("## "):
            out.append(".SS " + inline(line[3:]))
            i += 1
        elif line.startswith("# "):
            section_name = line[2:]
            out.append(".SH " + inline(section_name))
            i += 1
        elif section_name == "NAME":
            # Read by the whatis indexer: the name, " \- " and the summary, plain.
            out.append(line_start(escape(line).replace(" - ", " \\- ", 1)))
            i += 1
        elif line.startswith("```"):
            out += [".PP", ".RS 4", ".nf"]
            i += 1
            while i < len(lines) and not lines[i].startswith("```"):
                out.append(line_start(escape(lines[i]).replace("-", "\\-")))
                i += 1
            out += [".fi", ".RE"]
            i += 1
        elif line.startswith("* "):
            i += 1
            bullet = i < len(lines) and lines[i].startswith("  ") and not lines[i].startswith("    ")
            out += [".IP \\(bu 2" if bullet else ".TP", filled(line[2:])]
            indent = "  " if bullet else "    "
            while i < len(lines) and lines[i].startswith(indent) and lines[i].strip():
                out.append(filled(lines[i]))
                i += 1
        else:
            out.append(".PP")
            while i < len(lines) and lines[i].strip() and not lines[i].startswith(("#", "* ", "```")):
                out.append(filled(lines[i]))
                i += 1
    return "\n".join(out) + "\n"


def main():
    source_path, output_path, name, section, version = sys.argv[1:6]
    with open(source_path, encoding="utf-8") as source:
        page = convert(source.read(), name, section, version)
    with open(output_path, "w", encoding="utf-8") as output:
        output.write(page)


if __name__ == "__main__":
    main()
