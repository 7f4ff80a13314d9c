import { createHash } from "node:crypto";
import { createServer, type IncomingMessage, type ServerResponse } from "node:http";
import type { AddressInfo } from "node:net";
import { createDemoHandler, type DemoHandler } from "./handler";
import { DEMO_TOKEN } from "./identity";
import { isRecord, refusal, toResponse } from "./http";
import { profileView, setLogoFile } from "./school/profile";
import { demoStorage, STORAGE_MAX_BYTES, STORAGE_PATH } from "./storage/storage";
import { createDemoWorld } from "./world/create";
import type { Persona } from "./world/types";
import type { DemoWorld } from "./world/world";

const MAX_BODY_BYTES = 1 << 20;

export interface DemoServerOptions {
  // The persona the token "demo" speaks for; null until one is set.
  persona?: Persona | null;
  // Further bearer tokens and the persona each stands for (a test's own session tokens).
  tokens?: Record<string, Persona>;
  port?: number;
  latency?: () => number;
  // Test runs only: GET /test-inspection/attempts/{attemptId} answers what the service holds
  // for that attempt (its record and the lab events it received), with no token asked; the
  // storage paths under /test-inspection/storage list what storage holds, grant uploads and
  // hand out read addresses.
  inspection?: boolean;
  // The origin clients reach the server at, when that is not its own loopback address (a TLS
  // front): request URLs, and so the storage addresses handed out, are read against it.
  publicOrigin?: string;
}

export interface DemoServer {
  readonly url: string;
  readonly port: number;
  readonly world: DemoWorld;
  setPersona(persona: Persona | null): void;
  close(): Promise<void>;
}

async function readBody(req: IncomingMessage, limit: number): Promise<Buffer | null> {
  const chunks: Buffer[] = [];
  let size = 0;
  for await (const chunk of req) {
    size += (chunk as Buffer).length;
    if (size > limit) return null;
    chunks.push(chunk as Buffer);
  }
  return Buffer.concat(chunks);
}

async function send(res: ServerResponse, response: Response): Promise<void> {
  const headers: Record<string, string> = {};
  response.headers.forEach((value, name) => {
    headers[name] = value;
  });
  const body = Buffer.from(await response.arrayBuffer());
  res.writeHead(response.status, { ...headers, "Content-Length": String(body.length) });
  res.end(body);
}

const inspectionPath = /^\/test-inspection\/attempts\/([A-Za-z0-9_-]+)$/;

async function inspectStorage(
  world: DemoWorld,
  origin: string,
  method: string,
  path: string,
  req: IncomingMessage,
): Promise<Response | null> {
  const storage = demoStorage(world);
  if (method === "GET" && path === "/test-inspection/storage") {
    const files = storage.files().map((file) => ({
      key: file.key,
      contentType: file.contentType,
      size: file.bytes.length,
      sha256: createHash("sha256").update(file.bytes).digest("hex"),
    }));
    return toResponse({ status: 200, body: { files } });
  }
  if (method !== "POST") return null;
  const text = (await readBody(req, MAX_BODY_BYTES))?.toString("utf8") ?? "";
  let body: unknown = null;
  try {
    body = JSON.parse(text);
  } catch {
    return toResponse(refusal(400, "JSON_MALFORMED"));
  }
  if (!isRecord(body)) return toResponse(refusal(400, "VALIDATION_FAILED"));
  if (path === "/test-inspection/storage/grants") {
    const { folder, contentType, contentLength } = body;
    if (
      typeof folder !== "string" ||
      typeof contentType !== "string" ||
      typeof contentLength !== "number"
    )
      return toResponse(refusal(400, "VALIDATION_FAILED"));
    return toResponse({
      status: 200,
      body: storage.grant(origin, { folder, contentType, contentLength }),
    });
  }
  if (path === "/test-inspection/storage/files") {
    const { key, contentType, dataBase64 } = body;
    if (
      typeof key !== "string" ||
      typeof contentType !== "string" ||
      typeof dataBase64 !== "string"
    )
      return toResponse(refusal(400, "VALIDATION_FAILED"));
    storage.put(key, contentType, new Uint8Array(Buffer.from(dataBase64, "base64")));
    return toResponse({ status: 200, body: storage.address(origin, key, 900) });
  }
  if (path === "/test-inspection/storage/school-logo") {
    // A test names a stored image as the logo, as the platform's own tools would set it.
    if (typeof body.key !== "string" || !setLogoFile(world, body.key))
      return toResponse(refusal(404, "NOT_FOUND"));
    return toResponse({ status: 200, body: profileView(world, origin).logo });
  }
  if (path === "/test-inspection/storage/addresses") {
    const { key, seconds } = body;
    if (typeof key !== "string" || storage.file(key) === null)
      return toResponse(refusal(404, "NOT_FOUND"));
    return toResponse({
      status: 200,
      body: storage.address(origin, key, typeof seconds === "number" ? seconds : 900),
    });
  }
  return null;
}

function inspect(world: DemoWorld, method: string, path: string): Response | null {
  const attemptId = method === "GET" ? inspectionPath.exec(path)?.[1] : undefined;
  if (attemptId === undefined) return null;
  const held = world.attempts.inspect(attemptId);
  if (held === null) return toResponse(refusal(404, "NOT_FOUND"));
  const labEvents = world.labEvents.received().filter((e) => e.attemptId === attemptId);
  return toResponse({ status: 200, body: { attempt: held.record, labEvents } });
}

function serve(handler: DemoHandler, origin: () => string, world: DemoWorld | null) {
  return async (req: IncomingMessage, res: ServerResponse) => {
    const abort = new AbortController();
    res.on("close", () => {
      if (!res.writableFinished) abort.abort();
    });
    try {
      const method = (req.method ?? "GET").toUpperCase();
      const path = new URL(req.url ?? "/", origin()).pathname;
      const inspected =
        world &&
        (inspect(world, method, path) ??
          (path.startsWith("/test-inspection/storage")
            ? await inspectStorage(world, origin(), method, path, req)
            : null));
      if (inspected) {
        await send(res, inspected);
        return;
      }
      // Storage takes whole files; everything else is a small JSON request.
      const limit = path.startsWith(STORAGE_PATH) ? STORAGE_MAX_BYTES : MAX_BODY_BYTES;
      const body =
        method === "GET" || method === "HEAD" ? Buffer.alloc(0) : await readBody(req, limit);
      if (body === null) {
        await send(res, toResponse(refusal(413, "REQUEST_TOO_LARGE")));
        return;
      }
      const headers = new Headers();
      for (const [name, value] of Object.entries(req.headers)) {
        if (typeof value === "string") headers.set(name, value);
        else if (Array.isArray(value)) headers.set(name, value.join(", "));
      }
      const request = new Request(new URL(req.url ?? "/", origin()), {
        method,
        headers,
        body: body.length > 0 ? new Uint8Array(body) : null,
        signal: abort.signal,
      });
      await send(res, await handler(request));
    } catch {
      if (!res.headersSent && !res.destroyed)
        await send(res, toResponse(refusal(500, "INTERNAL_ERROR")));
      else res.destroy();
    }
  };
}

// The demo service on a loopback port, for tests that go through a real HTTP stack (the host's
// relay, a browser). Only 127.0.0.1 is bound; nothing else on the machine can reach it.
export async function startDemoServer(options: DemoServerOptions = {}): Promise<DemoServer> {
  const world = createDemoWorld();
  let persona: Persona | null = options.persona ?? null;
  const tokens = new Map(Object.entries(options.tokens ?? {}));
  const handler = createDemoHandler(world, {
    accountOf: (token) => {
      if (token === null) return null;
      const who = token === DEMO_TOKEN ? persona : (tokens.get(token) ?? null);
      return who === null ? null : world.data.personas[who];
    },
    ...(options.latency ? { latency: options.latency } : {}),
  });
  let origin = "http://127.0.0.1";
  const server = createServer(
    serve(handler, () => options.publicOrigin ?? origin, options.inspection ? world : null),
  );
  await new Promise<void>((resolve, reject) => {
    server.once("error", reject);
    server.listen(options.port ?? 0, "127.0.0.1", () => resolve());
  });
  const port = (server.address() as AddressInfo).port;
  origin = `http://127.0.0.1:${port}`;
  return {
    url: origin,
    port,
    world,
    setPersona: (p) => {
      persona = p;
    },
    close: () =>
      new Promise<void>((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}
