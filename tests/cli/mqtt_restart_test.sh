#!/usr/bin/env bash
# usage: mqtt_restart_test.sh QUORVEL_CLI
#
# decode --mqtt against a real broker on 127.0.0.1: twenty status telegrams, one a second,
# from a pipe; the broker is stopped for 10 s in the middle and started again. A subscriber
# with a persistent session must receive every message, in order, none twice. The broker is
# QoS 1 is "at least once": the one message in flight when the broker went down may come
# twice (the broker had it, its acknowledgement was lost); nothing else may. The broker is
# then restarted with TLS: a certificate from the test's own authority is taken, one made for
# another name is refused.
set -euo pipefail
cli=$1
dir=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$dir"
}
trap cleanup EXIT
cd "$dir"

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
port=$(free_port)
mkdir data
cat >broker.conf <<CONF
listener $port 127.0.0.1
allow_anonymous true
persistence true
persistence_location $dir/data/
autosave_interval 1
CONF
[ "$(id -u)" = 0 ] && echo "user root" >>broker.conf

start_broker() {
    mosquitto -c "$1" >>broker.log 2>&1 &
    broker=$!
    pids+=("$broker")
    for _ in $(seq 50); do
        mosquitto_pub -h 127.0.0.1 -p "$port" -t probe -m x ${2:-} 2>/dev/null && return 0
        sleep 0.1
    done
    echo "broker did not start" >&2; cat broker.log >&2; exit 1
}
start_broker broker.conf

mosquitto_sub -h 127.0.0.1 -p "$port" -c -i quorvel-test-sub -q 1 -v -t 'ctr/#' >received.txt &
pids+=("$!")
sleep 0.5

# Twenty telegrams, each with its own vehicle, as raw 16-bit samples at 22050 Hz.
for i in $(seq 10 29); do
    "$cli" status 3 --vehicle "$i" -o "t$i.wav"
    sox "t$i.wav" -r 22050 -b 16 -e signed -t raw "t$i.raw"
done
head -c 22050 /dev/zero >silence.raw   # 0.5 s

{
    for i in $(seq 10 29); do
        cat "t$i.raw" silence.raw
        sleep 1
    done
    cat silence.raw silence.raw
} | "$cli" decode --raw --rate 22050 --channels 1=north --mqtt "mqtt://127.0.0.1:$port/ctr" \
    >decoded.txt 2>decode.err &
decode=$!
pids+=("$decode")

sleep 5
kill "$broker"; wait "$broker" 2>/dev/null || true
sleep 10
start_broker broker.conf
wait "$decode"
sleep 2

all=$(grep -o '"vehicle":"[0-9A-F]*"' received.txt | cut -d'"' -f4)
vehicles=$(echo "$all" | uniq | xargs)
expected=$(seq -f '%04g' 10 29 | xargs)
if [ "$vehicles" != "$expected" ] || [ "$(echo "$all" | wc -l)" -gt 21 ]; then
    echo "received: $vehicles" >&2; echo "expected: $expected" >&2
    cat decode.err >&2; exit 1
fi
[ "$(grep -c '^ctr/north/fms ' received.txt)" -le 21 ] || { cat received.txt >&2; exit 1; }
[ "$(grep -c "FMS status" decoded.txt)" = 20 ] || { cat decoded.txt >&2; exit 1; }
echo "restart: 20 of 20 in order; $(($(echo "$all" | wc -l) - 20)) redelivered"

# TLS: an authority, a certificate for 127.0.0.1 and one for another name.
kill "$broker"; wait "$broker" 2>/dev/null || true
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=test-ca -keyout ca.key -out ca.crt 2>/dev/null
make_cert() {
    openssl req -newkey rsa:2048 -nodes -subj "/CN=$2" -keyout "$1.key" -out "$1.csr" 2>/dev/null
    printf 'subjectAltName=%s\n' "$3" >"$1.ext"
    openssl x509 -req -in "$1.csr" -CA ca.crt -CAkey ca.key -CAcreateserial -days 1 \
        -extfile "$1.ext" -out "$1.crt" 2>/dev/null
}
make_cert good 127.0.0.1 IP:127.0.0.1
make_cert other broker.example DNS:broker.example
tls_run() {
    printf 'listener %s 127.0.0.1\nallow_anonymous true\ncafile %s\ncertfile %s\nkeyfile %s\n' \
        "$port" "$dir/ca.crt" "$dir/$1.crt" "$dir/$1.key" >tls.conf
    [ "$(id -u)" = 0 ] && echo "user root" >>tls.conf
    start_broker tls.conf "--cafile $dir/ca.crt --insecure"
    timeout 20 mosquitto_sub -h 127.0.0.1 -p "$port" --cafile ca.crt --insecure -q 1 -C 1 \
        -t 'tls/#' >tls.txt &
    sub=$!
    pids+=("$sub")
    sleep 0.5
    "$cli" decode --raw --rate 22050 --mqtt "mqtts://127.0.0.1:$port/tls" --mqtt-ca ca.crt \
        t10.raw >/dev/null 2>tls.err || true
    kill "$broker" "$sub" 2>/dev/null || true
    wait "$broker" "$sub" 2>/dev/null || true
}
tls_run good
grep -q '"vehicle":"0010"' tls.txt || { echo "not received over TLS" >&2; cat tls.err >&2; exit 1; }
tls_run other
if grep -q vehicle tls.txt; then echo "published to a broker of another name" >&2; exit 1; fi
grep -Eq "TLS error|messages not published" tls.err || { cat tls.err >&2; exit 1; }
echo "TLS: taken with the right certificate, refused with another name's"
