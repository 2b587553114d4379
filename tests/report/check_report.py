#!/usr/bin/env python3
"""Opens a report of the examples and tests/report/failing_scene.json in headless Chromium and checks
what the page shows against the data embedded in it.

    check_report.py KORVEX ARTEFACT_DIR

Keeps a screenshot of the page in ARTEFACT_DIR/report.png (an artefact to look at, not a golden image).
"""
import json
import pathlib
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / 'common'))
import headless_chromium  # noqa: E402

SOURCE = pathlib.Path(__file__).resolve().parents[2]
FIXTURE = 'tests/report/failing_scene.json'
LEVEL_RANK = {'failed': 0, 'bad input': 1, 'passed': 2, 'skipped': 3}

try:
    from selenium.common.exceptions import TimeoutException, UnexpectedAlertPresentException
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError:
    sys.exit('check_report.py: python3-selenium is missing; ' + headless_chromium.BOOTSTRAP)

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def embedded_data(html):
    m = re.search(r'<script type="application/json" id="korvex-data">(.*?)</script>', html, re.S)
    if not m:
        sys.exit('check_report.py: the report holds no data element')
    return json.loads(m.group(1))


def displayed(elements):
    return [e for e in elements if e.is_displayed()]


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    korvex, artefacts = sys.argv[1], pathlib.Path(sys.argv[2])
    artefacts.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        report = pathlib.Path(work, 'report.html')
        run = subprocess.run([korvex, 'report', 'examples', FIXTURE, '-o', str(report)], cwd=SOURCE,
                             capture_output=True, text=True, timeout=300)
        if not report.exists():
            sys.exit(f'check_report.py: korvex report wrote no report (exit {run.returncode}):\n{run.stderr}')
        data = embedded_data(report.read_text(encoding='utf-8'))
        dump = subprocess.run([korvex, 'run', 'examples/hello.json', '--dump', '-'], cwd=SOURCE,
                              capture_output=True, text=True, timeout=120, check=True)
        hello_machines = [m['path'] + '/' + m['machine'] for m in json.loads(dump.stdout)['machines']]

        driver = headless_chromium.browser('check_report.py')
        try:
            check_page(driver, report, data, hello_machines, artefacts)
        except UnexpectedAlertPresentException as e:
            failures.append(f'the page opened an alert ({e.alert_text}): text from the data ran as script')
        finally:
            driver.quit()
    if failures:
        print('report_browser: ' + str(len(failures)) + ' check(s) failed:', *failures, sep='\n  ')
        sys.exit(1)
    print('report_browser: every check passed')


def check_page(driver, report, data, hello_machines, artefacts):
    driver.get(report.as_uri())
    try:
        WebDriverWait(driver, 30).until(lambda d: d.execute_script('return document.documentElement.dataset.ready') == '1')
    except TimeoutException:
        failures.append('the page never set data-ready')
        return

    # Every scene, in the order failed, bad input, passed, skipped (each group in run order).
    sections = driver.find_elements(By.CSS_SELECTOR, 'section.scene')
    shown = [(s.get_attribute('data-scene'), s.get_attribute('data-outcome')) for s in sections]
    order = sorted(range(len(data['scenes'])), key=lambda i: (LEVEL_RANK[data['scenes'][i]['outcome']], i))
    check(shown == [(data['scenes'][i]['scene'], data['scenes'][i]['outcome']) for i in order],
          f'scenes shown {shown} are not the data\'s scenes, failures first')

    # Every machine of every scene is named in its header, before anything else renders.
    for section in sections:
        scene = next(s for s in data['scenes'] if s['scene'] == section.get_attribute('data-scene'))
        named = [e.get_attribute('data-machine') for e in section.find_elements(By.CSS_SELECTOR, '.head [data-machine]')]
        check(named == [m['path'] + '/' + m['name'] for m in scene['machines']],
              f'{scene["scene"]}: machines shown {named} differ from the data')
        if scene['scene'] == 'examples/hello.json':
            check(named == hello_machines, f'hello.json: machines shown {named}, the dump has {hello_machines}')
    check(any(s[0] == 'examples/hello.json' for s in shown), 'examples/hello.json is not in the report')

    # The failing fixture comes first, open, with its failed expectation first.
    first = sections[0]
    check(first.get_attribute('data-scene') == FIXTURE and first.get_attribute('data-outcome') == 'failed',
          f'the first scene is {shown[0]}, not the failing fixture')
    WebDriverWait(driver, 10).until(lambda d: first.find_elements(By.CSS_SELECTOR, '.expectation'))
    passed = [e.get_attribute('data-passed') for e in first.find_elements(By.CSS_SELECTOR, '.expectation')]
    check(passed[:1] == ['false'] and 'true' in passed and passed == sorted(passed),
          f'the fixture\'s expectations are shown as {passed}, not failed first')

    # The log, filtered by level: unticking info hides the info lines and keeps the others.
    def rows(level):
        return displayed(first.find_elements(By.CSS_SELECTOR, f'.log .row[data-level="{level}"]'))
    info_box = first.find_element(By.CSS_SELECTOR, '.log input[type=checkbox][data-level="info"]')
    before = {lv: len(rows(lv)) for lv in ('info', 'warning', 'error')}
    check(all(before.values()), f'the fixture\'s log shows rows per level {before}; each should have some')
    info_box.click()
    check(not rows('info') and rows('warning') and rows('error'),
          'unticking info leaves ' + str({lv: len(rows(lv)) for lv in ('info', 'warning', 'error')}))
    info_box.click()
    check(len(rows('info')) == before['info'], 'ticking info again does not bring its lines back')

    # Log text is text: rich-text tags dropped, markup shown as typed, never parsed.
    jam = [r.text for r in rows('warning') if 'jams' in r.text]
    check(jam and 'Door jams <img src=x onerror=alert(1)>' in jam[0] and '<color' not in jam[0],
          f'the warning line reads {jam}')
    check(not first.find_elements(By.CSS_SELECTOR, '.log img'), 'markup in a log line became an element')

    # Hovering an event mark shows its event, outcome, sender and frame.
    marks = first.find_elements(By.CSS_SELECTOR, '.timeline .mark')
    if check(marks, 'the fixture\'s timeline has no event marks'):
        mark = marks[0]
        driver.execute_script('arguments[0].scrollIntoView({block: "center"})', mark)
        ActionChains(driver).move_to_element(mark).perform()
        tip = driver.find_element(By.ID, 'tip')
        scene = next(s for s in data['scenes'] if s['scene'] == FIXTURE)
        frame, event, outcome, sender = scene['machines'][int(mark.get_attribute('data-lane'))]['events'][
            int(mark.get_attribute('data-e'))]
        text = tip.text
        check(tip.is_displayed() and event in text and outcome in text and f'frame {frame}' in text
              and (sender or 'the runner') in text, f'hovering the first mark shows {text!r}')

    # A frame number in the log puts the timeline's cursor on that frame.
    link = first.find_element(By.CSS_SELECTOR, '.log .row a[data-frame]')
    frame = link.get_attribute('data-frame')
    driver.execute_script('arguments[0].scrollIntoView({block: "center"})', link)
    link.click()
    cursor = first.find_element(By.CSS_SELECTOR, '.timeline').get_attribute('data-cursor')
    check(cursor == frame, f'clicking log frame {frame} put the cursor on {cursor}')

    # Snapshots: a scene's pictures show as decoded images once it comes into view.
    pictured = next((s for s in data['scenes'] if any('png' in p for p in s['snapshots'])), None)
    if check(pictured, 'no example scene has a snapshot'):
        section = next(e for e in sections if e.get_attribute('data-scene') == pictured['scene'])
        # Scenes above it draw as they come near and push it down; scroll until it has drawn.
        for _ in range(20):
            driver.execute_script('arguments[0].scrollIntoView()', section)
            time.sleep(0.1)
            if section.find_elements(By.CSS_SELECTOR, '.snapshots img'):
                break
        time.sleep(0.2)
        sizes = [driver.execute_script('return arguments[0].complete && arguments[0].naturalWidth', img)
                 for img in section.find_elements(By.CSS_SELECTOR, '.snapshots img')]
        check(sizes == [p['width'] for p in pictured['snapshots'] if 'png' in p],
              f'{pictured["scene"]}: snapshots decoded at widths {sizes}')

    # Nothing fetched, nothing that could be: every reference in the rendered page is data: or #.
    check(driver.execute_script('return performance.getEntriesByType("resource").length') == 0,
          'the page fetched resources: ' + str(driver.execute_script(
              'return performance.getEntriesByType("resource").map((r) => r.name)')))
    outside = driver.execute_script(
        'return [...document.querySelectorAll("[src],[href]")].map((e) => e.getAttribute("src") ?? e.getAttribute("href"))'
        '.filter((v) => !v.startsWith("data:") && !v.startsWith("#"))')
    check(not outside, f'references that leave the page: {outside[:5]}')
    check(not driver.execute_script('return window.__violations'),
          f'Content-Security-Policy violations: {driver.execute_script("return window.__violations")}')
    severe = [e for e in driver.get_log('browser') if e['level'] == 'SEVERE']
    check(not severe, f'console errors: {severe}')

    driver.execute_script('window.scrollTo(0, 0)')
    time.sleep(0.2)
    shot = artefacts / 'report.png'
    driver.save_screenshot(str(shot))
    print(f'report_browser: screenshot {shot}')


if __name__ == '__main__':
    main()
