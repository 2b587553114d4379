"""Headless Chromium through Selenium, as the page tests drive it (scripts/bootstrap installs both)."""
import os
import shutil
import sys

BOOTSTRAP = 'run scripts/bootstrap (it installs chromium, chromium-driver and python3-selenium)'


def browser(script):
    """A headless Chromium at 1400 x 1000 in US English that keeps the page's console log and records
    its Content-Security-Policy violations in window.__violations from before the page's first script.
    `script` names the caller in the message when Selenium, Chromium or its driver is missing."""
    try:
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
    except ImportError:
        sys.exit(f'{script}: python3-selenium is missing; ' + BOOTSTRAP)
    chromium = shutil.which('chromium') or '/usr/bin/chromium'
    driver_path = shutil.which('chromedriver') or '/usr/bin/chromedriver'
    for path in (chromium, driver_path):
        if not os.path.exists(path):
            sys.exit(f'{script}: {path} is missing; ' + BOOTSTRAP)
    options = webdriver.ChromeOptions()
    options.binary_location = chromium
    for arg in ('--headless=new', '--disable-gpu', '--window-size=1400,1000', '--lang=en-US'):
        options.add_argument(arg)
    if os.geteuid() == 0:
        options.add_argument('--no-sandbox')
    options.set_capability('goog:loggingPrefs', {'browser': 'ALL'})
    driver = webdriver.Chrome(service=Service(driver_path), options=options)
    driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': (
        'window.__violations = []; document.addEventListener("securitypolicyviolation",'
        ' (e) => window.__violations.push(e.violatedDirective + " " + e.blockedURI));')})
    return driver
