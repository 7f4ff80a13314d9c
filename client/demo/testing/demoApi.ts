import { createApi, type Api } from "../../core/service";
import type { ServiceConfig } from "../../core/service/config";
import { createDemoWorkspace, type DemoWorkspace, type Persona } from "../index";

export interface DemoApi {
  ws: DemoWorkspace;
  api: Api;
  // The service configuration behind `api`, for the other facades (media) over the same fetch.
  config: ServiceConfig;
  // Every request the screens sent, as "METHOD /path".
  requests: string[];
  // Answers the next request that matches with this status and code instead of the demo.
  failNext(method: string, pathEnd: string, status: number, code: string): void;
  as(persona: Persona): Promise<void>;
}

/** The real service layer over a fresh demo school, signed in as a persona. */
export async function demoApi(persona: Persona = "teacher"): Promise<DemoApi> {
  const ws = createDemoWorkspace({ inspector: false });
  const config = ws.serviceConfig({
    app: { platform: "linux", version: "1.0.0" },
    onUpdateRequired: () => undefined,
    onUnauthenticated: () => undefined,
  });
  const requests: string[] = [];
  const faults: { method: string; pathEnd: string; status: number; code: string }[] = [];
  const wrapped: ServiceConfig = {
    ...config,
    fetch: async (input, init) => {
      const request = new Request(input, init);
      const path = new URL(request.url).pathname;
      requests.push(`${request.method} ${path}`);
      const i = faults.findIndex((f) => f.method === request.method && path.endsWith(f.pathEnd));
      if (i >= 0) {
        const [fault] = faults.splice(i, 1);
        return new Response(JSON.stringify({ error: { code: fault!.code, message: "" } }), {
          status: fault!.status,
          headers: { "Content-Type": "application/json" },
        });
      }
      return config.fetch(input, init);
    },
  };
  const api = createApi(wrapped);
  await ws.choosePersona(persona);
  return {
    ws,
    api,
    config: wrapped,
    requests,
    failNext: (method, pathEnd, status, code) => faults.push({ method, pathEnd, status, code }),
    as: (p) => ws.choosePersona(p),
  };
}
