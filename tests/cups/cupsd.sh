#!/usr/bin/env bash
# Starts or stops a private CUPS scheduler for the CUPS printer tests.
#   cupsd.sh start DIR SOCKET [PORT]  configuration, spool and logs under DIR; listens on
#                               SOCKET, and on 127.0.0.1:PORT when a port is given (IPP tests)
#   cupsd.sh stop DIR SOCKET    stops the scheduler that start left running (its id in DIR)
#   cupsd.sh relaunch DIR SOCKET  starts the scheduler again on what start set up, its queues
#                               kept (after a test has killed it)
# The scheduler runs in the foreground of a background job, as the user running the tests
# (root in CI); User is left unset because cupsd refuses to run jobs as root. start fails,
# with the scheduler's log, when the scheduler is not answering within a few seconds.
set -euo pipefail

action=${1:?start or stop}
dir=${2:?folder for the scheduler}
socket=${3:?socket path for the scheduler}
port=${4:-}
pid_file="$dir/cupsd.pid"
ready_wait_tenths=100

stop() {
    if [ -f "$pid_file" ]; then
        local pid
        pid=$(cat "$pid_file")
        kill "$pid" 2>/dev/null || true
        kill -CONT "$pid" 2>/dev/null || true # a scheduler a test left stopped
        for _ in $(seq 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        rm -f "$pid_file"
    fi
    rm -f "$socket"
}

launch() {
    "$cupsd" -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" </dev/null >>"$dir/log/cupsd.out" 2>&1 &
    echo $! >"$pid_file"

    for _ in $(seq "$ready_wait_tenths"); do
        if CUPS_SERVER="$socket" lpstat -r 2>/dev/null | grep -q "is running"; then
            exit 0
        fi
        if ! kill -0 "$(cat "$pid_file")" 2>/dev/null; then
            break
        fi
        sleep 0.1
    done
    echo "cupsd.sh: the CUPS scheduler did not start; its output and log follow" >&2
    cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null || true
    stop
    exit 1
}

cupsd=$(command -v cupsd || echo /usr/sbin/cupsd)

case "$action" in
stop)
    stop
    exit 0
    ;;
relaunch)
    stop
    launch
    ;;
start) ;;
*)
    echo "cupsd.sh: unknown action $action" >&2
    exit 2
    ;;
esac

if [ ! -x "$cupsd" ]; then
    echo "cupsd.sh: cupsd not found: install the Debian package cups (scripts/deps.sh does)" >&2
    exit 1
fi

stop
rm -rf "$dir"
mkdir -p "$dir"/{spool/tmp,cache,state,log,ppd}
chmod 755 "$dir"
chmod 710 "$dir/spool"
chmod 1770 "$dir/spool/tmp"

cat >"$dir/cupsd.conf" <<CONF
Listen $socket
${port:+Listen 127.0.0.1:$port}
LogLevel warn
Browsing Off
BrowseLocalProtocols none
DefaultAuthType None
WebInterface No
MaxJobs 0
# Queues are saved at once, so that a scheduler killed by a test finds them when relaunched.
DirtyCleanInterval 0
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
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
SystemGroup root
CONF

launch
