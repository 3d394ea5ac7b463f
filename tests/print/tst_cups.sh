#!/usr/bin/env bash
# A printout through a real print queue: CUPS with its PDF printer. What is missing is
# installed and started when this machine allows it (root, or sudo without a password);
# otherwise the test is skipped and says why. Then the program's printing tests run with
# the queue named, so that the toolbar's Print goes through it and its PDF is read back.
set -u
bin=$1
skip() {
    echo "SKIPPED: $*"
    exit 77
}
as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"
    elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then sudo "$@"
    else return 1
    fi
}
running() { lpstat -r 2>/dev/null | grep -q "is running"; }

if ! command -v cupsd >/dev/null 2>&1 || [ ! -e /usr/lib/cups/backend/cups-pdf ]; then
    echo "Installing CUPS and its PDF printer"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq cups printer-driver-cups-pdf >/dev/null 2>&1 ||
        skip "CUPS and its PDF printer are not installed and cannot be installed here (needs root or sudo, and the package archive)"
fi
if ! running; then
    as_root cupsd 2>/dev/null || skip "the CUPS scheduler cannot be started here"
    for _ in $(seq 50); do running && break; sleep 0.1; done
    running || skip "the CUPS scheduler did not come up"
fi
queue=KovranPDF
if ! lpstat -p "$queue" >/dev/null 2>&1; then
    ppd=$(lpinfo -m 2>/dev/null | awk '/CUPS-PDF/ {print $1; exit}')
    [ -n "$ppd" ] || skip "CUPS knows no driver for its PDF printer"
    as_root lpadmin -p "$queue" -v cups-pdf:/ -E -m "$ppd" >/dev/null 2>&1 || skip "the PDF printer cannot be added to CUPS"
fi
# "DEFAULT", an empty setting and a printer no longer installed go to the default printer.
lpstat -d 2>/dev/null | grep -q "destination:" || as_root lpadmin -d "$queue" || skip "no default printer can be set"
out=$(awk '$1 == "Out" {print $2; exit}' /etc/cups/cups-pdf.conf 2>/dev/null)
out=${out:-'${HOME}/PDF'}
out=${out//'${HOME}'/$HOME}
mkdir -p "$out"
KOVRAN_CUPS_QUEUE=$queue KOVRAN_CUPS_OUT=$out QT_QPA_PLATFORM=offscreen "$bin"
