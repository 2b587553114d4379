#!/usr/bin/python3
"""Times python3-oauthlib signing one fixed request (signature and Authorization header).

Usage: oauth_peer.py SECONDS EXPECTED_SIGNATURE. Prints the microseconds per signature. Exits 3
when oauthlib is missing (Debian: apt-get install python3-oauthlib), 1 when its signature differs
from the expected one.
"""
import sys
import time
import urllib.parse

try:
    from oauthlib.oauth1 import Client
except ImportError:
    sys.exit(3)

seconds, expected = float(sys.argv[1]), sys.argv[2]
uri = "https://api.twitter.com/1.1/search/tweets.json?count=100&lang=en&q=caf%C3%A9%20%E2%98%95"
client = Client("ck-key+1", client_secret="cs secret/2", resource_owner_key="tok=3",
                resource_owner_secret="ts&4", nonce="NjM4NDQ4OTQ4MDA1MDAwMDAw", timestamp="1709294400")

_, headers, _ = client.sign(uri)
fields = dict(part.strip().split("=", 1) for part in headers["Authorization"][len("OAuth "):].split(","))
if urllib.parse.unquote(fields["oauth_signature"].strip('"')) != expected:
    print("oauthlib signs differently: " + headers["Authorization"], file=sys.stderr)
    sys.exit(1)

count, start = 0, time.perf_counter()
while True:
    for _ in range(200):
        client.sign(uri)
    count += 200
    elapsed = time.perf_counter() - start
    if elapsed >= seconds:
        break
print(f"{elapsed / count * 1e6:.3f}")
