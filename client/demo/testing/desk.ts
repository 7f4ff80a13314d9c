import { createApi, createMedia, type Api, type GalleryFacade } from "../../core/service";
import { createUploader } from "../../core/service/uploader";
import { createDemoFetch } from "../fetch";
import { createDemoHandler } from "../handler";
import { createDemoWorkspace, DEMO_BASE_URL, type DemoWorkspace, type Persona } from "../index";

const APP = { platform: "linux", version: "1.0.0" };
const quiet = { onUpdateRequired: () => undefined, onUnauthenticated: () => undefined };

export interface DeskSetUp {
  ws: DemoWorkspace;
  api: Api;
  gallery: GalleryFacade;
  as(persona: Persona): Promise<void>;
  /** The service facade speaking for any account of the same world (a XII student, say). */
  apiFor(appUserId: string): Api;
}

/** A demo school with the real service facade over it, for the areas' own tests. */
export function deskSetUp(now?: () => number): DeskSetUp {
  const ws = createDemoWorkspace({ inspector: false, ...(now ? { now } : {}) });
  const config = ws.serviceConfig({ app: APP, ...quiet });
  const api = createApi(config);
  return {
    ws,
    api,
    gallery: createMedia(config, createUploader(config.fetch)).gallery,
    as: (persona) => ws.choosePersona(persona),
    apiFor: (appUserId) =>
      createApi({
        baseUrl: DEMO_BASE_URL,
        tokens: { getToken: async () => "other" },
        app: APP,
        fetch: createDemoFetch(createDemoHandler(ws.world, { accountOf: () => appUserId }), {
          isOnline: () => true,
        }),
        ...quiet,
      }),
  };
}

export function valueOf<T>(
  result: { ok: true; value: T } | { ok: false; error: { code: string | null } },
): T {
  if (!result.ok) throw new Error(`refused: ${result.error.code}`);
  return result.value;
}
