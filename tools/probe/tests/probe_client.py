"""What every probe test needs: talk to the probe over its line protocol and
collect the checks that failed, so that a run reports all of them at once."""
import json
import subprocess


def run_lines(probe, payload: bytes, timeout=120):
    """Feeds the raw request lines to one probe run; its answers in order."""
    done = subprocess.run([probe], input=payload, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)
    if done.returncode != 0:
        raise AssertionError(f"probe exited {done.returncode}: {done.stderr.decode(errors='replace')}")
    return [json.loads(line) for line in done.stdout.decode().splitlines()]


def run(probe, requests, timeout=120):
    """Sends each request as one JSON line to one probe run."""
    return run_lines(probe, "".join(json.dumps(r) + "\n" for r in requests).encode(), timeout)


def ask(probe, requests, timeout=120):
    """As run, and the probe must answer every request."""
    answers = run(probe, requests, timeout)
    if len(answers) != len(requests):
        raise AssertionError(f"{len(requests)} requests, {len(answers)} answers")
    return answers


class Checks:
    """check(name, condition) records the name of every condition that fails."""

    def __init__(self):
        self.failures = []

    def __call__(self, name, condition):
        if not condition:
            self.failures.append(name)

    def report(self, title):
        """Prints the failed checks and a summary; the exit status of the test."""
        for name in self.failures:
            print("FAILED:", name)
        print(f"{title}: {len(self.failures)} failed")
        return 1 if self.failures else 0
