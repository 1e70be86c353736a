#!/bin/bash
# korvo-netservices listens on four OS-chosen ports of 127.0.0.1, prints
# them, refuses a bad option, and ends by itself after --seconds.
set -u
tool="$1"
out=$(mktemp)
trap 'rm -f "$out"' EXIT
if "$tool" --tester-reply sometimes >/dev/null 2>&1; then
  echo "FAIL: a bad option was accepted"; exit 1
fi
timeout 20 "$tool" --seconds 2 --tester-reply answer --nat-type 3 >"$out"
rc=$?
[ $rc -eq 0 ] || { echo "FAIL: exit $rc"; cat "$out"; exit 1; }
ports=()
for service in master facilitator proxy tester; do
  line=$(grep -E "^$service 127\.0\.0\.1:[0-9]+$" "$out") || { echo "FAIL: no $service line"; cat "$out"; exit 1; }
  port=${line##*:}
  [ "$port" -gt 0 ] && [ "$port" -le 65535 ] || { echo "FAIL: bad $service port $port"; exit 1; }
  ports+=("$port")
done
[ "$(printf '%s\n' "${ports[@]}" | sort -u | wc -l)" -eq 4 ] || { echo "FAIL: ports repeat: ${ports[*]}"; exit 1; }
grep -q '^ready$' "$out" || { echo "FAIL: no ready line"; exit 1; }
grep -q '^served: ' "$out" || { echo "FAIL: no closing line"; exit 1; }
echo "1 passed, 0 failed"
