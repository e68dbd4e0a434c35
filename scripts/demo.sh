#!/usr/bin/env bash
# Shows the crash reporter's main job, with nothing to prepare:
#
#   1. bin/crashtesthost (standing in for the IDE's crash handling, with
#      Breakpad's Linux client) starts a CrashThread, which faults after one
#      second; the handler writes a minidump and starts bin/crashreport on it.
#   2. The crash reporter analyses the dump against bin/symbols.sym (the
#      host's symbols, made with Breakpad's dump_syms at build time) and mails
#      the report to the build's report mail host on port 25.
#   3. That host is a local mail sink (aiosmtpd) here: the demo runs in its own
#      network and mount namespace (unshare), where the report host's name
#      points at 127.0.0.1. The received mail is printed at the end.
#
# With a display, the dialog shows and waits for you: write a description and
# click "Send Error Report". Without a display (or with --autosend), the demo
# sets ZORVAN_DEMO_AUTOSEND, which makes crashtesthost start the reporter on
# the offscreen platform with the demo's click hook preloaded: it types a
# description and clicks "Send Error Report" as a user would. This is an
# option of the demo only; the crash reporter has none like it.
#
# Options: --autosend  send without waiting for a click even with a display.
# Environment: BUILD_DIR (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$(cd "${BUILD_DIR:-build}" 2>/dev/null && pwd) || {
    echo "demo: no build folder; run: bash scripts/build.sh" >&2
    exit 1
}
bin=$build_dir/bin

autosend=0
for arg in "$@"; do
    case $arg in
        --autosend) autosend=1 ;;
        *) echo "usage: $0 [--autosend]" >&2; exit 2 ;;
    esac
done
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    autosend=1
fi

if [ ! -x "$bin/crashreport" ]; then
    echo "demo: the crash reporter program ($bin/crashreport) is not built yet" >&2
    exit 1
fi
for f in crashtesthost libcrashtestautosend.so symbols.sym; do
    if [ ! -e "$bin/$f" ]; then
        echo "demo: $bin/$f is missing; run: bash scripts/build.sh" >&2
        exit 1
    fi
done

report_host=$(sed -n 's/^#define ZORVAN_REPORT_HOST "\(.*\)"$/\1/p' "$build_dir/generated/productconfig.h")
if [ -z "$report_host" ]; then
    echo "demo: cannot find the report mail host in $build_dir/generated/productconfig.h" >&2
    exit 1
fi

# Into a namespace of our own (as its root user), once: there port 25 may be
# bound and /etc/hosts replaced without touching the machine.
if [ -z "${ZORVAN_DEMO_NAMESPACE:-}" ]; then
    if ! unshare --map-root-user --net --mount true 2>/dev/null; then
        echo "demo: cannot make a network namespace (unshare --map-root-user --net --mount)." >&2
        echo "      Unprivileged user namespaces must be allowed (sysctl kernel.unprivileged_userns_clone=1)." >&2
        exit 1
    fi
    args=()
    [ "$autosend" = 1 ] && args+=(--autosend)
    exec env ZORVAN_DEMO_NAMESPACE=1 BUILD_DIR="$build_dir" \
        unshare --map-root-user --net --mount bash "$0" "${args[@]}"
fi

# Debian's Python, which has python3-aiosmtpd (not a python3 of pyenv or a venv).
python=/usr/bin/python3
[ -x "$python" ] || python=python3

work=$(mktemp -d)
sink_pid=
cleanup() {
    if [ -n "$sink_pid" ]; then kill "$sink_pid" 2>/dev/null || true; wait "$sink_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

# The namespace's loopback starts down; bring it up (no iproute2 needed).
"$python" - <<'EOF'
import fcntl, socket, struct
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
ifreq = fcntl.ioctl(s, 0x8913, struct.pack('16sH14x', b'lo', 0))        # SIOCGIFFLAGS
flags = struct.unpack('16sH14x', ifreq)[1]
fcntl.ioctl(s, 0x8914, struct.pack('16sH14x', b'lo', flags | 0x1))      # SIOCSIFFLAGS, IFF_UP
EOF
printf '127.0.0.1\tlocalhost\n127.0.0.1\t%s\n' "$report_host" > "$work/hosts"
mount --bind "$work/hosts" /etc/hosts

# The mail sink: aiosmtpd on 127.0.0.1:25; each message lands in $work/mail/.
mkdir -p "$work/mail"
"$python" -c '
import asyncio, os, signal, sys
from aiosmtpd.controller import Controller
folder = sys.argv[1]
class Sink:
    count = 0
    async def handle_DATA(self, server, session, envelope):
        Sink.count += 1
        path = os.path.join(folder, "%03d.eml" % Sink.count)
        with open(path + ".part", "wb") as f:
            f.write(b"X-Envelope-From: " + envelope.mail_from.encode() + b"\r\n")
            f.write(b"X-Envelope-To: " + ", ".join(envelope.rcpt_tos).encode() + b"\r\n")
            f.write(envelope.original_content or envelope.content)
        os.rename(path + ".part", path)
        return "250 Message accepted for delivery"
controller = Controller(Sink(), hostname="127.0.0.1", port=25)
controller.start()
open(os.path.join(folder, ".ready"), "w").close()
signal.sigwait({signal.SIGTERM, signal.SIGINT})
controller.stop()
' "$work/mail" &
sink_pid=$!
for _ in $(seq 100); do
    [ -e "$work/mail/.ready" ] && break
    kill -0 "$sink_pid" 2>/dev/null || break
    sleep 0.1
done
if [ ! -e "$work/mail/.ready" ]; then
    echo "demo: the mail sink did not start" >&2
    exit 1
fi
echo "demo: mail sink (aiosmtpd) listening on 127.0.0.1:25 as $report_host"

if [ "$autosend" = 1 ]; then
    export ZORVAN_DEMO_AUTOSEND="The crash-test command of the demo: CrashThread stored to address 0."
    echo "demo: the report will be sent as if \"Send Error Report\" were clicked"
else
    echo "demo: the crash-report dialog will show: describe what you did and click \"Send Error Report\""
fi

dumps=$work/dumps
mkdir -p "$dumps"
status=0
"$bin/crashtesthost" "$dumps" || status=$?
if [ "$status" -eq 139 ]; then
    echo "demo: crashtesthost ended by SIGSEGV, as the crash test intends"
else
    echo "demo: crashtesthost ended with status $status (expected 139, SIGSEGV)" >&2
fi

mail=$(ls "$work/mail"/*.eml 2>/dev/null | head -n 1 || true)
if [ -z "$mail" ]; then
    echo "demo: no report mail arrived." >&2
    echo "demo: dumps left in $dumps: $(ls "$dumps")" >&2
    exit 1
fi

echo
echo "===================== mail received by $report_host:25 ====================="
tr -d '\r' < "$mail"
echo "============================================================================"
echo
if grep -q 'crashtesthost!CrashThread::run() \[crashthread.cpp : [0-9]*' "$mail"; then
    echo "demo: the crashing frame is $(grep -o 'crashtesthost!CrashThread::run() \[crashthread.cpp : [0-9]*[^]]*\]' "$mail" | head -n 1)"
else
    echo "demo: the crashing frame CrashThread::run was not named in the report" >&2
    exit 1
fi
if [ -z "$(ls -A "$dumps")" ]; then
    echo "demo: the minidump was deleted after the mail went out"
else
    echo "demo: the minidump is still there: $(ls "$dumps")"
fi
