#!/bin/bash
# Two players of the network sample on loopback, both paced in real time:
# the server starts on a port the system chooses, the client connects once
# the server has printed it. The server quits first (the client runs on
# long enough to hear it, however slow a loaded machine makes the frames).
# Then the logs are checked:
# - the client received at least 30 (time, angle) pairs, about 15 a second,
#   each one the server sent, in increasing time;
# - every rotation the client logged agrees with one the server logged
#   within the packer's rotation tolerance (0.0001 a component);
# - the server saw "OnPlayerConnected 1", the client "OnConnectedToServer"
#   and, once the server quit, "OnDisconnectedFromServer";
# - the clock script's remote call "Chime": the server's buffered call to
#   all, made before the client came, ran on the server and reached the
#   client when it joined, once; the client's call to the server ran there
#   once, from player 1;
# - the prefab the server instantiated before the client came has a view
#   with the server's first allocated id (1) in both players' first dumps,
#   and none in their second dumps, made after the server destroyed it;
#   its script logged "OnNetworkInstantiate" once on each side, from the
#   server (player 0), at the position the server gave.
# Usage: TwoPlayers.sh PLAYER BUNDLE OUTPUT_FOLDER
set -u
PLAYER=$1
BUNDLE=$2
OUT=$3
rm -rf "$OUT"
mkdir -p "$OUT"
export XDG_DATA_HOME="$OUT/home"

fail() {
  echo "FAILED: $*"
  for f in server client; do
    echo "---- $f (last lines)"
    tail -n 15 "$OUT/$f.err"
  done
  exit 1
}

printf "0 server 0\n1 rpc s2 Chime 6 s:early i:1\n2 instantiate 10000000200000003000000040000000 1 2 3 0\n150 dump\n240 destroy a1\n250 dump\n" >"$OUT/server.net"
timeout 30 "$PLAYER" "$BUNDLE" --frames 300 --net "$OUT/server.net" >"$OUT/server.out" 2>"$OUT/server.err" &
server=$!
port=
for _ in $(seq 1 300); do
  port=$(sed -n 's/^Network server listening on port \([0-9][0-9]*\)$/\1/p' "$OUT/server.out")
  [ -n "$port" ] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$port" ]; then
  kill "$server" 2>/dev/null
  wait "$server"
  fail "the server printed no port"
fi
printf "0 connect 127.0.0.1 %s\n200 rpc s2 Chime 0 s:late i:2\n200 dump\n400 dump\n" "$port" >"$OUT/client.net"
timeout 45 "$PLAYER" "$BUNDLE" --frames 900 --net "$OUT/client.net" >"$OUT/client.out" 2>"$OUT/client.err"
client_status=$?
wait "$server"
server_status=$?
[ "$server_status" -eq 0 ] || fail "the server ended with status $server_status"
[ "$client_status" -eq 0 ] || fail "the client ended with status $client_status"

grep -q '^OnPlayerConnected 1$' "$OUT/server.err" || fail "the server logged no OnPlayerConnected 1"
grep -q '^OnConnectedToServer$' "$OUT/client.err" || fail "the client logged no OnConnectedToServer"
grep -q '^OnDisconnectedFromServer \(19\|20\)$' "$OUT/client.err" || fail "the client logged no OnDisconnectedFromServer"

count() { grep -c "^$1\$" "$OUT/$2.err"; }
[ "$(count 'chime early 1 from 0' server)" -eq 1 ] || fail "the server's buffered call did not run once on the server"
[ "$(count 'chime early 1 from 0' client)" -eq 1 ] || fail "the server's buffered call did not reach the joining client once"
[ "$(count 'chime late 2 from 1' server)" -eq 1 ] || fail "the client's call did not reach the server once"
[ "$(count 'chime late 2 from 1' client)" -eq 0 ] || fail "the client's call to the server ran on the client"

for f in server client; do
  [ "$(count 'OnNetworkInstantiate from 0 at 1 2 3' $f)" -eq 1 ] || fail "the $f's prefab script did not log its instantiation once"
done
# views_in FILE N: the view lines of the N-th dump in FILE's log.
views_in() { awk -v n="$2" '/^Network: / { k++ } k == n && /^View / { print }' "$OUT/$1.err"; }
views_in server 1 | grep -q '^View AllocatedID: 1: ' || fail "the server's first dump shows no instantiated view 1"
views_in client 1 | grep -q '^View AllocatedID: 1: ' || fail "the client's first dump shows no instantiated view 1"
views_in server 2 | grep -q '^View SceneID: 1 ' || fail "the server made no second dump"
views_in client 2 | grep -q '^View SceneID: 1 ' || fail "the client made no second dump"
views_in server 2 | grep -q '^View AllocatedID: 1: ' && fail "the destroyed view 1 is still on the server"
views_in client 2 | grep -q '^View AllocatedID: 1: ' && fail "the destroyed view 1 is still on the client"

grep '^sent ' "$OUT/server.err" | cut -d' ' -f2- >"$OUT/sent.txt"
grep '^received ' "$OUT/client.err" | cut -d' ' -f2- >"$OUT/received.txt"
result=$(awk '
  NR == FNR { sent[$0] = 1; next }
  {
    if (!($0 in sent)) { print "received a pair the server never sent: " $0; bad = 1; exit }
    if (n > 0 && $1 + 0 <= last) { print "pairs out of order: " last " then " $1; bad = 1; exit }
    if (n == 0) first = $1 + 0
    last = $1 + 0; n++
  }
  END {
    if (bad) exit 1
    if (n < 30) { print "only " n " pairs received"; exit 1 }
    rate = (n - 1) / (last - first)
    if (rate < 10 || rate > 20) { print n " pairs at " rate " a second"; exit 1 }
    print n " pairs at " rate " a second"
  }' "$OUT/sent.txt" "$OUT/received.txt") || fail "$result"
echo "$result"

grep '^rotation ' "$OUT/server.err" | cut -d' ' -f2- | sort -u >"$OUT/server-rotations.txt"
grep '^rotation ' "$OUT/client.err" | cut -d' ' -f2- | sort -u >"$OUT/client-rotations.txt"
result=$(awk '
  function abs(v) { return v < 0 ? -v : v }
  NR == FNR { m++; x[m] = $1; y[m] = $2; z[m] = $3; w[m] = $4; next }
  {
    found = 0
    for (i = 1; i <= m && !found; i++)
      if (abs($1 - x[i]) <= 0.0001 && abs($2 - y[i]) <= 0.0001 && abs($3 - z[i]) <= 0.0001 && abs($4 - w[i]) <= 0.0001)
        found = 1
    if (!found) { print "the client showed a rotation the server never had: " $0; exit 1 }
    n++
  }
  END { print n " distinct client rotations, each one of the server" }' \
  "$OUT/server-rotations.txt" "$OUT/client-rotations.txt") || fail "$result"
echo "$result"
moving=$(wc -l <"$OUT/client-rotations.txt")
[ "$moving" -ge 30 ] || fail "the client's cube showed only $moving rotations"
