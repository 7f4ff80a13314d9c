"""A throwaway certificate authority and a server certificate for localhost, made with openssl.

Nothing here is kept: the caller gives a private directory and deletes it afterwards; only the
authority's certificate is copied to the file the test build trusts.
"""

import os
import secrets
import subprocess

# Its own minimal configuration, so the system's openssl.cnf adds no extensions of its own.
CONFIG = """\
[req]
distinguished_name = dn
prompt = no
[dn]
CN = placeholder
[ca]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[server]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = serverAuth
subjectAltName = DNS:localhost, IP:127.0.0.1
authorityKeyIdentifier = keyid
"""


def _openssl(*args, cwd):
    result = subprocess.run(
        ["openssl", *args], cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30
    )
    if result.returncode != 0:
        raise RuntimeError(f"openssl {args[0]} failed: {result.stderr.decode(errors='replace').strip()}")


def make_test_pki(directory):
    """Returns (ca certificate, server certificate, server key) paths inside directory."""
    conf = os.path.join(directory, "openssl.cnf")
    with open(conf, "w", encoding="ascii") as f:
        f.write(CONFIG)
    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    _openssl(
        "req", "-config", conf, "-x509", *ec, "-keyout", "ca.key", "-out", "ca.pem",
        "-days", "2", "-subj", "/CN=Veridex end-to-end test CA", "-extensions", "ca",
        cwd=directory,
    )
    _openssl(
        "req", "-config", conf, "-new", *ec, "-keyout", "server.key", "-out", "server.csr",
        "-subj", "/CN=localhost",
        cwd=directory,
    )
    _openssl(
        "x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
        "-set_serial", str(secrets.randbits(63)), "-days", "2",
        "-extfile", conf, "-extensions", "server", "-out", "server.pem",
        cwd=directory,
    )
    return tuple(os.path.join(directory, name) for name in ("ca.pem", "server.pem", "server.key"))
