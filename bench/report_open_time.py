#!/usr/bin/env python3
"""Times how long a report written by `korvex report` takes to open in headless Chromium.

    bench/report_open_time.py REPORT.html [--runs N] [--settle MS]

Each run opens the report in a fresh page and reads, from the page's own clock (performance.now(),
which starts at navigation start): the time the first render was done (`ready`) and the end of the
last render pass once the page is ready and no render has run for --settle milliseconds (300 by
default). The peer, measured in the same runs (interleaved), is the same file with the page's script
left out: the browser's own cost of loading and parsing a document of that size, to its load event.
Prints every run, the medians and the ratio of our last render to the peer's load.
"""
import argparse
import json
import pathlib
import re
import statistics
import sys
import tempfile
import time

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
except ImportError:
    sys.exit('report_open_time.py: python3-selenium is missing; run scripts/bootstrap')


def browser():
    options = webdriver.ChromeOptions()
    for arg in ('--headless=new', '--no-sandbox', '--disable-gpu', '--window-size=1400,1000'):
        options.add_argument(arg)
    options.binary_location = '/usr/bin/chromium'
    return webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)


def open_report(driver, url, settle):
    driver.get('about:blank')
    driver.get(url)
    deadline = time.time() + 60
    while driver.execute_script('return document.documentElement.dataset.ready') != '1':
        if time.time() > deadline:
            sys.exit('report_open_time.py: the page never became ready')
        time.sleep(0.01)
    # Quiet: no render pass for `settle` ms, by the page's clock.
    while True:
        now, last = driver.execute_script('return [performance.now(), window.korvexReport.lastRender]')
        if now - last >= settle:
            break
        time.sleep(0.05)
    return driver.execute_script('return [window.korvexReport.readyAt, window.korvexReport.lastRender]')


def open_peer(driver, url):
    driver.get('about:blank')
    driver.get(url)
    return driver.execute_script(
        'const n = performance.getEntriesByType("navigation")[0]; return n.loadEventEnd || performance.now()')


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('report')
    parser.add_argument('--runs', type=int, default=5)
    parser.add_argument('--settle', type=float, default=300.0)
    args = parser.parse_args()
    report = pathlib.Path(args.report).resolve()
    text = report.read_text(encoding='utf-8')
    # The peer: the page without its behaviour (the last script element emptied).
    start = text.rfind('<script>')
    end = text.find('</script>', start)
    if start < 0 or end < 0:
        sys.exit('report_open_time.py: no page script found in ' + str(report))
    with tempfile.TemporaryDirectory() as work:
        peer = pathlib.Path(work, 'peer.html')
        peer.write_text(text[:start] + '<script></script>' + text[end + len('</script>'):], encoding='utf-8')
        driver = browser()
        try:
            ready, last, loads = [], [], []
            for run in range(1, args.runs + 1):
                r, l = open_report(driver, report.as_uri(), args.settle)
                p = open_peer(driver, peer.as_uri())
                ready.append(r)
                last.append(l)
                loads.append(p)
                print(f'run {run}: ready {r:.0f} ms, last render {l:.0f} ms; peer (no script) loaded {p:.0f} ms')
        finally:
            driver.quit()
    data = re.search(r'<script type="application/json" id="korvex-data">(.*?)</script>', text, re.S)
    scenes = len(json.loads(data.group(1)).get('scenes', [])) if data else 0
    print(f'{report.name}: {len(text) / 1e6:.1f} MB, {scenes} scenes, {args.runs} runs')
    print(f'median: ready {statistics.median(ready):.0f} ms, last render {statistics.median(last):.0f} ms, '
          f'peer {statistics.median(loads):.0f} ms; last render / peer = '
          f'{statistics.median(last) / max(1e-9, statistics.median(loads)):.2f}')


if __name__ == '__main__':
    main()
