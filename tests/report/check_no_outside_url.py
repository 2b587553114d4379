#!/usr/bin/env python3
"""Checks that the report page cannot reach outside itself.

    check_no_outside_url.py KORVEX

The page's three files hold no URL at all (no "://", "url(", "@import", and no src= or href= other
than data: or #fragment), and a report of the examples holds no http:, https:, ftp: or //host
reference in any src, href, action, url( or @import.
"""
import html.parser
import pathlib
import re
import subprocess
import sys
import tempfile

SOURCE = pathlib.Path(__file__).resolve().parents[2]
PAGE = SOURCE / 'apps' / 'korvex' / 'report'
OUTSIDE = re.compile(r'^\s*(?:https?:|ftp:|//)', re.I)
URL_ATTRIBUTES = {'src', 'href', 'action', 'formaction', 'xlink:href', 'poster', 'data', 'srcset', 'background', 'cite'}
problems = []


def check_page_files():
    for name in ('report.html', 'report.css', 'report.js'):
        text = (PAGE / name).read_text(encoding='utf-8')
        for n, line in enumerate(text.split('\n'), 1):
            where = f'{PAGE / name}:{n}'
            for token in ('://', 'url(', '@import'):
                if token in line.lower():
                    problems.append(f'{where}: holds "{token}"')
            for m in re.finditer(r'\b(src|href|action)\s*=\s*["\']?([^"\'\s>]*)', line, re.I):
                if not (m.group(2).startswith(('data:', '#')) or m.group(2) == ''):
                    problems.append(f'{where}: {m.group(1)} refers to "{m.group(2)}"')


def css_references(css, where):
    for m in re.finditer(r'url\(\s*["\']?([^"\')]*)|@import\s+(?:url\()?\s*["\']?([^"\'\s;)]*)', css, re.I):
        target = m.group(1) if m.group(1) is not None else m.group(2)
        if OUTSIDE.match(target or ''):
            problems.append(f'{where}: CSS refers to "{target}"')


class Scanner(html.parser.HTMLParser):
    def __init__(self, where):
        super().__init__(convert_charrefs=True)
        self.where = where
        self.in_style = False

    def handle_starttag(self, tag, attrs):
        self.in_style = tag == 'style'
        for name, value in attrs:
            if name.lower() in URL_ATTRIBUTES and value and any(OUTSIDE.match(v) for v in value.split(',')):
                problems.append(f'{self.where}: <{tag} {name}="{value}">')
            if name.lower() == 'style' and value:
                css_references(value, f'{self.where}: <{tag} style>')
            if name.lower() == 'http-equiv' and value and value.lower() == 'refresh':
                problems.append(f'{self.where}: a meta refresh')

    def handle_endtag(self, tag):
        self.in_style = False

    def handle_data(self, data):
        if self.in_style:
            css_references(data, f'{self.where}: <style>')


def check_written_report(korvex):
    with tempfile.TemporaryDirectory() as work:
        report = pathlib.Path(work, 'examples.html')
        run = subprocess.run([korvex, 'report', 'examples', '-o', str(report)], cwd=SOURCE,
                             capture_output=True, text=True, timeout=300)
        if not report.exists():
            sys.exit(f'check_no_outside_url.py: korvex report wrote nothing (exit {run.returncode}):\n{run.stderr}')
        scanner = Scanner(report.name)
        scanner.feed(report.read_text(encoding='utf-8'))
        scanner.close()


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    check_page_files()
    check_written_report(sys.argv[1])
    if problems:
        print('report_no_outside_url:', *problems, sep='\n  ')
        sys.exit(1)
    print('report_no_outside_url: no outside reference')


if __name__ == '__main__':
    main()
