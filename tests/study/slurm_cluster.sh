#!/usr/bin/env bash
# Starts and stops a single-node Slurm cluster of this machine, everything under one
# directory: munged with its own key and socket, slurmctld and slurmd with a generated
# slurm.conf, state, spool, logs and pid files. Needs root (SlurmUser=root) and Debian's
# slurm-wlm and munge. Daemons listen on the loopback address only.
#   slurm_cluster.sh start DIR   # prints the SLURM_CONF to use; fails if the node never comes up
#   slurm_cluster.sh stop DIR    # stops what start started, by its pid files
set -euo pipefail

action=$1
dir=$2

start() {
  mkdir -p "$dir/state" "$dir/spool" "$dir/munge"
  chmod 700 "$dir" "$dir/munge"
  # munged refuses a key that others can read.
  head -c 1024 /dev/urandom >"$dir/munge/munge.key"
  chmod 400 "$dir/munge/munge.key"
  munged --key-file="$dir/munge/munge.key" --socket="$dir/munge/munge.socket" \
    --pid-file="$dir/munge/munged.pid" --log-file="$dir/munge/munged.log" \
    --seed-file="$dir/munge/munged.seed" --force

  local host port
  host=$(hostname -s)
  # Two ports next to each other, chosen at random so that clusters of parallel runs differ.
  port=$((20000 + RANDOM % 20000))
  cat >"$dir/slurm.conf" <<CONF
ClusterName=shoaltest
SlurmctldHost=$host(127.0.0.1)
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$dir/munge/munge.socket
CredType=cred/munge
SlurmctldPort=$port
SlurmdPort=$((port + 1))
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/slurmctld.log
SlurmdLogFile=$dir/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SchedulerType=sched/backfill
ReturnToService=2
MpiDefault=none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
NodeName=$host NodeAddr=127.0.0.1 CPUs=$(nproc) State=UNKNOWN
PartitionName=test Nodes=ALL Default=YES MaxTime=INFINITE State=UP
# Small, so that a study of a few tasks needs more than one array.
MaxArraySize=5
CONF
  export SLURM_CONF="$dir/slurm.conf"
  slurmctld -f "$SLURM_CONF" -i
  slurmd -f "$SLURM_CONF" -N "$host"
  # The node is usable once the controller reports it idle.
  for _ in $(seq 1 60); do
    if sinfo --noheader --format=%T 2>/dev/null | grep -q '^idle'; then
      echo "$SLURM_CONF"
      return 0
    fi
    sleep 1
  done
  echo "slurm_cluster.sh: the node never became idle; see $dir/*.log" >&2
  sinfo >&2 || true
  return 1
}

# Stops a daemon by its pid file and waits until it is gone.
stop_daemon() {
  local pid_file=$1 pid
  [ -s "$pid_file" ] || return 0
  pid=$(cat "$pid_file")
  kill "$pid" 2>/dev/null || return 0
  for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null || true
}

stop() {
  stop_daemon "$dir/slurmd.pid"
  stop_daemon "$dir/slurmctld.pid"
  stop_daemon "$dir/munge/munged.pid"
}

"$action"
