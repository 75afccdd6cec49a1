#!/usr/bin/env bash
# A private CUPS spooler for the print tests, as CUPS's own test scripts set
# one up: its own configuration folder, its own socket, no network listener,
# one queue "vurna-test-pdf" on the cups-pdf backend writing into DIR/pdf,
# the spooler's default. No job sent through it can reach the machine's real
# printers.
#
#   private_cups.sh start DIR             start it (DIR is made anew)
#   private_cups.sh start DIR no-default  the same with a second queue,
#                                         "vurna-test-spare", and no default
#   private_cups.sh stop DIR              stop it and remove what it wrote
#                                         outside DIR
#
# The tests reach it with CUPS_SERVER=DIR/cups.sock. cupsd and the cups-pdf
# backend need root; without root, or without cupsd or cups-pdf, start only
# leaves DIR/unavailable with the reason, and the print test skips. A
# spooler that is installed but does not come up fails the start.
set -uo pipefail

verb=${1:-}
dir=${2:-}
variant=${3:-}
queue=vurna-test-pdf
spare=vurna-test-spare
[ -n "$dir" ] || { echo "usage: $0 start|stop DIR" >&2; exit 64; }

# cups-pdf reads its settings from /etc/cups only: one file per queue,
# named after the device URI's suffix, which this spooler alone uses.
suffix=vurnatest$(printf '%s' "$dir" | md5sum | cut -c1-8)
pdf_conf=/etc/cups/cups-pdf-$suffix.conf

unavailable() {
  echo "$*" >"$dir/unavailable"
  echo "private_cups: $*" >&2
  exit 0
}

# Everything is installed and still it fails: that is an error, not a skip.
broken() {
  echo "private_cups: $*" >&2
  stop
  exit 1
}

stop() {
  if [ -f "$dir/cupsd.pid" ]; then
    local pid
    pid=$(cat "$dir/cupsd.pid")
    kill "$pid" 2>/dev/null
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null
    rm -f "$dir/cupsd.pid"
  fi
  rm -f "$pdf_conf"
}

write_config() {
  mkdir -p "$dir"/{spool/tmp,cache,state,log,ppd,ssl,pdf,cups-pdf-spool}
  chgrp -R lp "$dir/spool" "$dir/cache" "$dir/state" 2>/dev/null
  chmod 0710 "$dir/spool"; chmod 1770 "$dir/spool/tmp"; chmod 0770 "$dir/cache" "$dir/state"
  chmod 0755 "$dir"
  cat >"$dir/cupsd.conf" <<CONF
LogLevel info
Listen $dir/cups.sock
Browsing No
WebInterface No
DefaultAuthType None
MaxJobs 100
PreserveJobFiles Yes
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
  cat >"$dir/cups-files.conf" <<CONF
ServerRoot $dir
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
ServerBin /usr/lib/cups
DataDir /usr/share/cups
DocumentRoot /usr/share/cups/doc-root
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
User lp
Group lp
SystemGroup root
FileDevice No
Printcap $dir/printcap
Sandboxing Relaxed
CONF
  cat >"$pdf_conf" <<CONF
Out $dir/pdf
AnonDirName $dir/pdf
Spool $dir/cups-pdf-spool
Grp root
UserUMask 0022
Log $dir/log
LogType 3
Label 1
CONF
}

start() {
  stop  # a spooler left behind by an interrupted run
  rm -rf "$dir"
  mkdir -p "$dir"
  [ "$(id -u)" -eq 0 ] || unavailable "cupsd and the cups-pdf backend need root"
  [ -x /usr/sbin/cupsd ] || unavailable "cupsd is not installed (Debian package cups)"
  [ -x /usr/lib/cups/backend/cups-pdf ] ||
    unavailable "the cups-pdf backend is not installed (Debian package printer-driver-cups-pdf)"
  local ppd
  ppd=$(ls /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd /usr/share/ppd/cups-pdf/*.ppd 2>/dev/null | head -1)
  [ -n "$ppd" ] || unavailable "the cups-pdf PPD is missing"
  write_config
  setsid /usr/sbin/cupsd -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" \
    </dev/null >"$dir/log/cupsd.out" 2>&1 &
  echo $! >"$dir/cupsd.pid"
  for _ in $(seq 100); do [ -S "$dir/cups.sock" ] && break; sleep 0.1; done
  [ -S "$dir/cups.sock" ] ||
    broken "cupsd did not start: $(tail -5 "$dir/log/error_log" "$dir/log/cupsd.out" 2>/dev/null)"
  /usr/sbin/lpadmin -h "$dir/cups.sock" -p "$queue" -E -v "cups-pdf:/$suffix" -P "$ppd" \
    -o PageSize=A4 2>"$dir/log/lpadmin.err" || broken "lpadmin failed: $(cat "$dir/log/lpadmin.err")"
  if [ "$variant" = no-default ]; then
    /usr/sbin/lpadmin -h "$dir/cups.sock" -p "$spare" -E -v "cups-pdf:/$suffix" -P "$ppd" \
      -o PageSize=A4 2>"$dir/log/lpadmin.err" || broken "lpadmin failed: $(cat "$dir/log/lpadmin.err")"
    lpstat -h "$dir/cups.sock" -d 2>/dev/null | grep -q "no system default" ||
      broken "the spooler chose a default by itself: $(lpstat -h "$dir/cups.sock" -d 2>&1)"
    echo "private_cups: cupsd on $dir/cups.sock with queues $queue and $spare, no default"
    return
  fi
  /usr/sbin/lpadmin -h "$dir/cups.sock" -d "$queue" 2>/dev/null
  echo "private_cups: cupsd on $dir/cups.sock with queue $queue"
}

case "$verb" in
  start) [ -z "$variant" ] || [ "$variant" = no-default ] || { echo "usage: $0 start DIR [no-default]" >&2; exit 64; }
         start ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop DIR" >&2; exit 64 ;;
esac
