#!/usr/bin/env python3
"""Debugs examples/wand.json from its page in headless Chromium, as a user would:

    check_debug_browser.py KORVEX ARTEFACT_DIR

1. a breakpoint on the Caster's entry into "Cast", set on the page;
2. run: it pauses at the end of the frame that `korvex run --trace` gives for that entry, with the
   state lit in the diagram;
3. "press Fire1" on the page; 4. step;
5. run to frame 100 and go back 30 frames: the variables on the page are those of `korvex run --dump`
   at that frame, with the page's press in the input script;
6. save as test, and `korvex test` passes on it;
7. a screenshot, kept in ARTEFACT_DIR/debug.png (an artefact to look at, not a golden image).
"""
import json
import pathlib
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / 'common'))
from debugger import Debugger  # noqa: E402
import headless_chromium  # noqa: E402

SOURCE = pathlib.Path(__file__).resolve().parents[2]

try:
    from selenium.common.exceptions import TimeoutException
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import Select, WebDriverWait
except ImportError:
    sys.exit('check_debug_browser.py: python3-selenium is missing; ' + headless_chromium.BOOTSTRAP)

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def page_state(driver, key):
    return driver.execute_script('return document.documentElement.dataset[arguments[0]]', key)


def wait_frame(driver, frame, running='0', timeout=60):
    try:
        WebDriverWait(driver, timeout).until(
            lambda d: page_state(d, 'liveFrame') == str(frame) and page_state(d, 'liveRunning') == running)
    except TimeoutException:
        raise AssertionError(f'the page did not come to frame {frame} (running {running}): it shows frame '
                             f'{page_state(driver, "liveFrame")}, running {page_state(driver, "liveRunning")}, '
                             f'{driver.find_element(By.ID, "summary").text!r}, {driver.find_element(By.ID, "lv-error").text!r}')


def wait_data(driver, frame, timeout=30):
    try:
        WebDriverWait(driver, timeout).until(lambda d: page_state(d, 'liveDataFrame') == str(frame))
    except TimeoutException:
        raise AssertionError(f'the page did not draw the data of frame {frame}: it has {page_state(driver, "liveDataFrame")}')


def click(driver, element_id):
    driver.find_element(By.ID, element_id).click()


def type_into(driver, element_id, text):
    el = driver.find_element(By.ID, element_id)
    el.clear()
    el.send_keys(str(text))


def run_json(korvex, scene, frames, what):
    out = subprocess.run([korvex, 'run', str(scene), '--frames', str(frames), what, '-'],
                         capture_output=True, text=True, check=True).stdout
    return out


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    korvex, artefacts = sys.argv[1], pathlib.Path(sys.argv[2])
    artefacts.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        folder = pathlib.Path(work)
        scene = folder / 'wand.json'
        text = (SOURCE / 'examples' / 'wand.json').read_text()
        scene.write_text(text.replace('"../docs/schemas/', '"' + str(SOURCE / 'docs' / 'schemas') + '/'))
        entries = [json.loads(line) for line in run_json(korvex, scene, 420, '--trace').splitlines() if '"enter"' in line]
        cast = next(e for e in entries if e['path'] == 'Caster' and e['state'] == 'Cast')

        dbg = Debugger(korvex, scene)
        driver = headless_chromium.browser('check_debug_browser.py')
        try:
            driver.get(dbg.url)
            wait_frame(driver, 0)
            WebDriverWait(driver, 30).until(lambda d: d.find_elements(By.CSS_SELECTOR, '.machine[data-label="Caster/Trigger"]'))

            # 1. A breakpoint on the state entry.
            Select(driver.find_element(By.ID, 'bp-kind')).select_by_value('state')
            type_into(driver, 'bp-what', 'Cast')
            type_into(driver, 'bp-object', 'Caster')
            click(driver, 'bp-add')
            WebDriverWait(driver, 10).until(lambda d: 'Cast' in d.find_element(By.ID, 'bp-list').text)

            # 2. Run, as fast as it can: it pauses after the frame of the entry.
            Select(driver.find_element(By.ID, 'lv-speed')).select_by_value('max')
            WebDriverWait(driver, 10).until(lambda d: dbg.state()['speed'] == 'max')
            click(driver, 'lv-run')
            hit_frame = cast['frame'] + 1
            wait_frame(driver, hit_frame)
            hits = driver.find_element(By.ID, 'lv-hits').text
            check(f'hit in frame {cast["frame"]}' in hits and 'Cast' in hits, f'the page names the hit: {hits!r}')
            wait_data(driver, hit_frame)
            lit = driver.find_elements(By.CSS_SELECTOR, '.machine[data-label="Caster/Trigger"] g.node.active')
            check([g.get_attribute('data-state') for g in lit] == ['Cast'], 'the diagram lights the active state Cast')

            # 3. Press Fire1 from the page; 4. step.
            driver.find_element(By.CSS_SELECTOR, 'button[data-press="Fire1"]').click()
            WebDriverWait(driver, 10).until(lambda d: len(dbg.state()['inputs']) == 1)
            check(dbg.state()['inputs'][0] == {'frame': hit_frame, 'key': 'press', 'button': 'Fire1'},
                  f'the press is recorded at frame {hit_frame}: {dbg.state()["inputs"]}')
            click(driver, 'lv-step')
            wait_frame(driver, hit_frame + 1)

            # 5. Run to frame 100, then back 30 frames; the variables match a dump at that frame.
            type_into(driver, 'lv-frame', 100)
            click(driver, 'lv-run-to')
            wait_frame(driver, 100)
            back = 100 - 30
            type_into(driver, 'lv-frame', back)
            click(driver, 'lv-back')
            wait_frame(driver, back)
            wait_data(driver, back)
            pressed = json.loads(scene.read_text())
            pressed['input'].append({'frame': hit_frame, 'press': 'Fire1'})
            pressed_scene = folder / 'pressed.json'
            pressed_scene.write_text(json.dumps(pressed))
            dump = json.loads(run_json(korvex, pressed_scene, back, '--dump'))
            for m in dump['machines']:
                label = m['path'] + '/' + m['machine']
                # Read in one go, so that a drawing of the page in between cannot split the table.
                shown = driver.execute_script(
                    'const out = {}; document.querySelectorAll(arguments[0]).forEach((r) => {'
                    ' out[r.cells[0].textContent] = r.querySelector("td.val").textContent; }); return out;',
                    f'.machine[data-label="{label}"] table.vars tbody tr')
                for name, value in m['variables'].items():
                    want = value if isinstance(value, str) else json.dumps(value)
                    check(shown.get(name) == want, f'{label} {name} at frame {back}: the page shows {shown.get(name)!r}, '
                                                   f'the dump {want!r}')
                lit = driver.find_elements(By.CSS_SELECTOR, f'.machine[data-label="{label}"] g.node.active')
                check([g.get_attribute('data-state') for g in lit] == [m['state']],
                      f'{label} at frame {back}: lit {[g.get_attribute("data-state") for g in lit]}, dump {m["state"]}')

            # The fields of a chosen object, as the dump has them.
            type_into(driver, 'ob-name', 'Rig')
            click(driver, 'ob-show')
            WebDriverWait(driver, 10).until(lambda d: d.find_elements(By.CSS_SELECTOR, '#lv-object tr[data-field="wandHit"]'))
            rig = next(o for o in dump['objects'] if o['path'] == 'Rig')['components'][0]
            cells = driver.execute_script(
                'const out = {}; document.querySelectorAll("#lv-object tr[data-field]").forEach((r) => {'
                ' out[r.dataset.field] = r.querySelector("td.val").textContent; }); return out;')
            for name, value in {**rig['fields'], **rig['state']}.items():
                cell = cells.get(name)
                want = value if isinstance(value, str) else json.dumps(value)
                check(cell == want, f'Rig MagicWandFX {name} at frame {back}: the page shows {cell!r}, the dump {want!r}')

            # 6. Save as test and run it.
            type_into(driver, 'ex-file', 'wand_saved.json')
            click(driver, 'ex-go')
            WebDriverWait(driver, 20).until(lambda d: 'saved' in d.find_element(By.ID, 'ex-result').text)
            saved = folder / 'wand_saved.json'
            r = subprocess.run([korvex, 'test', str(saved)], capture_output=True, text=True)
            check(r.returncode == 0, f'korvex test on the saved test: {r.returncode} {r.stdout} {r.stderr}')
            check({'frame': hit_frame, 'press': 'Fire1'} in json.loads(saved.read_text())['input'],
                  'the saved test holds the page\'s press')

            # A variable set from the page takes its value at the start of the next frame.
            type_into(driver, 'set-object', 'Caster')
            type_into(driver, 'set-var', 'casts')
            type_into(driver, 'set-value', '99')
            click(driver, 'set-go')
            WebDriverWait(driver, 10).until(lambda d: any(i['key'] == 'set' for i in dbg.state()['inputs']))
            click(driver, 'lv-step')
            wait_frame(driver, back + 1)
            casts = lambda d: d.execute_script(
                'for (const r of document.querySelectorAll(".machine[data-label=\'Caster/Trigger\'] table.vars tbody tr"))'
                ' if (r.cells[0].textContent === "casts") return r.querySelector("td.val").textContent;')
            WebDriverWait(driver, 10).until(lambda d: casts(d) == '99')
            back += 1

            # A frame chosen on the timeline is the one "back to" takes (once the page has drawn
            # the data of this frame, so that the timeline clicked is the one that stays).
            wait_data(driver, back)
            track = driver.find_element(By.CSS_SELECTOR, '.timeline .lanes svg.tl-track')
            ActionChains(driver).move_to_element_with_offset(track, -track.size['width'] // 2 + 40, 0).click().perform()
            cursor = driver.find_element(By.CSS_SELECTOR, '.timeline').get_attribute('data-cursor')
            check(cursor is not None and driver.find_element(By.ID, 'lv-frame').get_attribute('value') == str(int(cursor) + 1),
                  f'the timeline sets the frame field: cursor {cursor}, field '
                  f'{driver.find_element(By.ID, "lv-frame").get_attribute("value")}')

            # The camera view, drawn with each state while it is on.
            click(driver, 'lv-camera-on')
            camera_img = '#lv-camera img'
            WebDriverWait(driver, 20).until(lambda d: d.execute_script(
                'const i = document.querySelector(arguments[0]); return i.complete && i.naturalWidth', camera_img) == 240)
            click(driver, 'lv-step')
            wait_frame(driver, back + 1)
            WebDriverWait(driver, 20).until(
                lambda d: f'frame {back + 1}' in d.find_element(By.CSS_SELECTOR, '#lv-camera figcaption').text)

            # 7. The screenshot, with a picture of the camera view on the page.
            click(driver, 'lv-picture')
            WebDriverWait(driver, 20).until(lambda d: d.find_elements(By.CSS_SELECTOR, '.snapshots img'))
            driver.execute_script('window.scrollTo(0, 0)')
            driver.save_screenshot(str(artefacts / 'debug.png'))
            check(driver.execute_script('return window.__violations') == [],
                  f'policy violations: {driver.execute_script("return window.__violations")}')
            errors = [e['message'] for e in driver.get_log('browser') if e['level'] == 'SEVERE']
            check(not errors, f'the page logged errors: {errors}')
            check(not driver.find_element(By.ID, 'lv-error').is_displayed(),
                  f'the page shows an error: {driver.find_element(By.ID, "lv-error").text}')
        finally:
            driver.quit()
            dbg.stop()

    if failures:
        print('\n'.join('FAIL ' + f for f in failures))
        sys.exit(1)
    print(f'debug browser: all checks passed; screenshot in {artefacts / "debug.png"}')


if __name__ == '__main__':
    main()
