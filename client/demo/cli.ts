import { parseArgs } from "node:util";
import { startDemoServer } from "./server";
import { isPersona, type Persona } from "./world/types";

// Starts the demo service on loopback for end-to-end runs. Prints "ready <url>" once it
// listens and stops on SIGTERM or SIGINT.
async function main(): Promise<void> {
  const { values } = parseArgs({
    options: {
      port: { type: "string", default: "0" },
      persona: { type: "string" },
      token: { type: "string", multiple: true, default: [] },
      // End-to-end runs read back what an attempt received; the app never asks for it.
      inspect: { type: "boolean", default: false },
      // The origin clients reach it at, when a TLS front stands before it.
      origin: { type: "string" },
    },
  });
  const port = Number(values.port);
  if (!Number.isInteger(port) || port < 0 || port > 65535)
    throw new Error("--port takes a number from 0 to 65535");
  if (values.persona !== undefined && !isPersona(values.persona))
    throw new Error("--persona is student, teacher or school_admin");
  const tokens: Record<string, Persona> = {};
  for (const pair of values.token ?? []) {
    const at = pair.lastIndexOf("=");
    const persona = pair.slice(at + 1);
    if (at <= 0 || !isPersona(persona)) throw new Error("--token takes TOKEN=PERSONA");
    tokens[pair.slice(0, at)] = persona;
  }
  const server = await startDemoServer({
    port,
    tokens,
    persona: (values.persona as Persona | undefined) ?? null,
    inspection: values.inspect === true,
    ...(values.origin ? { publicOrigin: values.origin } : {}),
  });
  process.stdout.write(`ready ${server.url}\n`);
  const stop = () => void server.close().then(() => process.exit(0));
  process.on("SIGTERM", stop);
  process.on("SIGINT", stop);
}

main().catch((error: unknown) => {
  process.stderr.write(`demo server: ${error instanceof Error ? error.message : String(error)}\n`);
  process.exit(2);
});
