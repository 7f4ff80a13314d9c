import { refusal, type DemoReply } from "../http";
import type { DemoWorld } from "../world/world";
import { STORAGE_PREFIX } from "./routes";
import { importsOf } from "./state";

/**
 * The storage end of an import's upload target: the bytes arrive as they are, with no token,
 * at the key the target named. Anything but a PUT to a waiting import's key is refused.
 */
export async function receiveImportUpload(
  world: DemoWorld,
  request: Request,
  path: string,
): Promise<DemoReply> {
  if (request.method !== "PUT") return refusal(405, "METHOD_NOT_ALLOWED");
  let key: string;
  try {
    key = decodeURIComponent(path.slice(STORAGE_PREFIX.length));
  } catch {
    return refusal(404, "NOT_FOUND");
  }
  const bytes = new Uint8Array(await request.arrayBuffer());
  const imports = await importsOf(world);
  return imports.receive(key, bytes) ? { status: 200 } : refusal(404, "NOT_FOUND");
}

export function isImportStorage(path: string): boolean {
  return path.startsWith(STORAGE_PREFIX);
}
