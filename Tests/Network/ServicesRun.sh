#!/bin/bash
# The network sample's two players with the outside services on 127.0.0.1:
# korvo-netservices runs the doubles (a second instance with a tester that
# answers instead of connecting back), both players are paced in real time.
# - The server uses the relay proxy and registers on the master server: the
#   master double prints the row with its eight cells, among them the
#   server's port; the server's proxy registration gives a relay port.
# - The client queries the host list (its dump names the server's port and
#   internal addresses), then connects through the relay proxy (use proxy
#   set): its state messages carry 133, the server counts it as relayed, and
#   the script-observed view's (time, angle) pairs arrive as the server sent
#   them, in increasing time.
# - A connection test of the server against the first tester ends with
#   status 2 (the tester connected back), one of the client against the
#   second with status 3 (the tester answered).
# Usage: ServicesRun.sh PLAYER NETSERVICES BUNDLE OUTPUT_FOLDER
set -u
PLAYER=$1
SERVICES=$2
BUNDLE=$3
OUT=$4
rm -rf "$OUT"
mkdir -p "$OUT"
export XDG_DATA_HOME="$OUT/home"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; }
trap cleanup EXIT

fail() {
  echo "FAILED: $*"
  for f in services server client; do
    [ -f "$OUT/$f.err" ] || continue
    echo "---- $f (last lines)"
    tail -n 15 "$OUT/$f.out" "$OUT/$f.err" 2>/dev/null
  done
  exit 1
}

# wait_for FILE SED-EXPRESSION PID: the first match printed, or empty.
wait_for() {
  local value=
  for _ in $(seq 1 300); do
    value=$(sed -n "$2" "$1" | head -n 1)
    [ -n "$value" ] && break
    kill -0 "$3" 2>/dev/null || break
    sleep 0.1
  done
  echo "$value"
}

export KORVO_TEST_PROXY_PASSWORD=relay-secret
timeout 60 "$SERVICES" --seconds 55 --proxy-password-env KORVO_TEST_PROXY_PASSWORD >"$OUT/services.out" 2>"$OUT/services.err" &
services=$!
pids+=("$services")
timeout 60 "$SERVICES" --seconds 55 --tester-reply answer >"$OUT/answering.out" 2>"$OUT/answering.err" &
answering=$!
pids+=("$answering")
[ -n "$(wait_for "$OUT/services.out" 's/^\(ready\)$/\1/p' "$services")" ] || fail "the services printed no ready line"
[ -n "$(wait_for "$OUT/answering.out" 's/^\(ready\)$/\1/p' "$answering")" ] || fail "the second services printed no ready line"
port_of() { sed -n "s/^$1 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p" "$2"; }
master=$(port_of master "$OUT/services.out")
proxy=$(port_of proxy "$OUT/services.out")
tester=$(port_of tester "$OUT/services.out")
answer=$(port_of tester "$OUT/answering.out")

printf "0 master 127.0.0.1 %s\n0 proxy 127.0.0.1 %s relay-secret\n0 useproxy on\n0 server 0\n5 register korvo-net-sample Sample lobby\n200 tester 127.0.0.1 %s public\n450 dump\n" \
  "$master" "$proxy" "$tester" >"$OUT/server.net"
timeout 60 "$PLAYER" "$BUNDLE" --frames 700 --net "$OUT/server.net" >"$OUT/server.out" 2>"$OUT/server.err" &
server=$!
pids+=("$server")
port=$(wait_for "$OUT/server.out" 's/^Network server listening on port \([0-9][0-9]*\)$/\1/p' "$server")
[ -n "$port" ] || fail "the server printed no port"
row=$(wait_for "$OUT/services.out" "/^row korvo-net-sample [0-9]*: .*Port=$port;/p" "$services")
[ -n "$row" ] || fail "the master server holds no row with the server's port"
for cell in "NAT=0" "Game name=Sample" "Connected players=1" "Player limit=33" "Password protected=0" "IP address=" "Port=$port" "Comment=lobby"; do
  case "$row" in *"$cell"*) ;; *) fail "the row lacks $cell: $row" ;; esac
done

printf "0 master 127.0.0.1 %s\n0 query korvo-net-sample\n30 dump\n40 proxy 127.0.0.1 %s relay-secret\n40 useproxy on\n41 connect 127.0.0.1 %s\n300 tester 127.0.0.1 %s public\n" \
  "$master" "$proxy" "$port" "$answer" >"$OUT/client.net"
timeout 60 "$PLAYER" "$BUNDLE" --frames 500 --net "$OUT/client.net" >"$OUT/client.out" 2>"$OUT/client.err"
client_status=$?
wait "$server"
server_status=$?
[ "$server_status" -eq 0 ] || fail "the server ended with status $server_status"
[ "$client_status" -eq 0 ] || fail "the client ended with status $client_status"

grep -q "^Host korvo-net-sample: Sample, port $port, addresses [0-9]" "$OUT/client.err" ||
  fail "the client's host list does not name the server's port and addresses"
grep -q '^OnConnectedToServer$' "$OUT/client.err" || fail "the client logged no OnConnectedToServer"
grep -q '^OnPlayerConnected 1$' "$OUT/server.err" || fail "the server logged no OnPlayerConnected 1"
grep -q '^Player 1: .*, relayed$' "$OUT/server.err" || fail "the server does not count the client as relayed"
grep -q '^Connection test status 2$' "$OUT/server.err" || fail "the server's connection test did not end with 2"
grep -q '^Connection test status 3$' "$OUT/client.err" || fail "the client's connection test did not end with 3"

grep '^sent ' "$OUT/server.err" | cut -d' ' -f2- >"$OUT/sent.txt"
grep '^received ' "$OUT/client.err" | cut -d' ' -f2- >"$OUT/received.txt"
result=$(awk '
  NR == FNR { sent[$0] = 1; next }
  {
    if (!($0 in sent)) { print "received a pair the server never sent: " $0; bad = 1; exit }
    if (n > 0 && $1 + 0 <= last) { print "pairs out of order: " last " then " $1; bad = 1; exit }
    last = $1 + 0; n++
  }
  END {
    if (bad) exit 1
    if (n < 20) { print "only " n " pairs received"; exit 1 }
    print n " pairs received through the proxy"
  }' "$OUT/sent.txt" "$OUT/received.txt") || fail "$result"
echo "$result"
cleanup
wait "$services" 2>/dev/null
grep -q '^served: .* [1-9][0-9]* messages to servers, [1-9][0-9]* to clients' "$OUT/services.out" ||
  fail "the proxy passed no messages: $(tail -n 1 "$OUT/services.out")"
echo "1 passed, 0 failed"
