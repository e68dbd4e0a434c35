#!/usr/bin/python3
"""A real SMTP server for the tests: Debian's aiosmtpd on a free loopback port.

Usage: smtpsink.py OUTPUT_FOLDER

Prints the port it listens on as the first line of standard output once it
accepts connections. Every accepted message is written to OUTPUT_FOLDER as
<n>.eml (the message bytes as received, dot-stuffing removed), <n>.txt (its
text body as a mail reader shows it: transfer encoding and charset decoded
by Python's email package, UTF-8) and <n>.json (the envelope), the .json last
and by rename, so that a reader never sees a half-written message. The files are written before the final 250 reply goes
out, so a client that has seen its message accepted finds them at once.
Stops on SIGTERM or SIGINT.
"""
import asyncio
import email
import email.policy
import json
import os
import signal
import sys

from aiosmtpd.smtp import SMTP


class FolderHandler:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.folder, "%03d" % self.count)
        content = envelope.original_content or b""
        with open(base + ".eml", "wb") as f:
            f.write(content)
        message = email.message_from_bytes(content, policy=email.policy.default)
        try:
            text = message.get_content() if message.get_content_maintype() == "text" else ""
        except (LookupError, ValueError):
            # A body that cannot be decoded reads as empty: the test that
            # looks at it fails, the server does not.
            text = ""
        with open(base + ".txt", "wb") as f:
            f.write(text.encode("utf-8", "surrogateescape"))
        record = {
            "helo": session.host_name or "",
            "mail_from": envelope.mail_from or "",
            "rcpt_tos": list(envelope.rcpt_tos),
        }
        with open(base + ".json.tmp", "w", encoding="utf-8") as f:
            json.dump(record, f)
        os.replace(base + ".json.tmp", base + ".json")
        return "250 Message accepted for delivery"


async def serve(folder):
    loop = asyncio.get_running_loop()
    handler = FolderHandler(folder)
    server = await loop.create_server(
        lambda: SMTP(handler, hostname="sink.test", loop=loop),
        host="127.0.0.1", port=0)
    stop = loop.create_future()
    for sig in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(sig, stop.set_result, None)
    print(server.sockets[0].getsockname()[1], flush=True)
    await stop
    server.close()
    await server.wait_closed()


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: smtpsink.py OUTPUT_FOLDER")
    asyncio.run(serve(sys.argv[1]))
