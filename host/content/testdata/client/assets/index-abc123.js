console.log("__VX_NONCE__ stays in scripts");
