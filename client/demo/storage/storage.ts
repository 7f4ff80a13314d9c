import type { UploadGrant } from "../../core/service/uploader";
import { rawReply, refusal, type DemoReply } from "../http";
import type { DemoWorld } from "../world/world";

/** Where the demo keeps stored files: a path on the demo service's own origin. */
export const STORAGE_PATH = "/demo-storage/";
/** The host's own limit on one upload; storage takes nothing larger. */
export const STORAGE_MAX_BYTES = 512 * 1024 * 1024;
const GRANT_SECONDS = 900;

export interface StoredFile {
  key: string;
  contentType: string;
  bytes: Uint8Array;
  storedAt: string;
}

interface Grant {
  uploadKey: string;
  key: string;
  contentType: string;
  contentLength: number;
  expiresAt: number;
  used: boolean;
}

interface Address {
  key: string;
  expiresAt: number;
}

export interface GrantRequest {
  /** The folder of the object, such as "gallery/sch_demo" or "imports/imp_1". */
  folder: string;
  contentType: string;
  contentLength: number;
}

function token(): string {
  const bytes = new Uint8Array(16);
  crypto.getRandomValues(bytes);
  return Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
}

function mediaType(value: string | null): string {
  return (value ?? "").split(";")[0]!.trim().toLowerCase();
}

function storageRefusal(status: number, code: string): DemoReply {
  return refusal(status, code);
}

/**
 * The demo's storage service, as a cloud bucket behaves behind signed addresses: a grant names one
 * object, its content type and exact length, and takes one PUT before it expires; stored bytes are
 * kept exactly as they came and served back only at a signed address that has not expired.
 */
export class DemoStorage {
  private readonly grants = new Map<string, Grant>();
  private readonly addresses = new Map<string, Address>();
  private readonly objects = new Map<string, StoredFile>();

  constructor(private readonly world: DemoWorld) {}

  /** A grant for one object; origin is the demo service's own (the request's). */
  grant(origin: string, request: GrantRequest): UploadGrant {
    const uploadKey = this.world.newId("upl");
    const key = `${request.folder.replace(/^\/+|\/+$/g, "")}/${uploadKey}`;
    const signature = token();
    this.grants.set(signature, {
      uploadKey,
      key,
      contentType: mediaType(request.contentType),
      contentLength: request.contentLength,
      expiresAt: this.world.now() + GRANT_SECONDS * 1000,
      used: false,
    });
    return {
      uploadKey,
      upload: {
        url: `${origin}${STORAGE_PATH}${key}?upload=${signature}`,
        method: "PUT",
        headers: { "Content-Type": request.contentType },
        expiresInSeconds: GRANT_SECONDS,
      },
    };
  }

  /** What arrived for a grant, once its PUT was taken; null before that. */
  received(uploadKey: string): StoredFile | null {
    for (const grant of this.grants.values()) {
      if (grant.uploadKey === uploadKey && grant.used) return this.objects.get(grant.key) ?? null;
    }
    return null;
  }

  /** A signed address at which the object can be read for the given time. */
  address(origin: string, key: string, seconds: number): { url: string; expiresAt: string } {
    const signature = token();
    const expiresAt = this.world.now() + seconds * 1000;
    this.addresses.set(signature, { key, expiresAt });
    return {
      url: `${origin}${STORAGE_PATH}${key}?sig=${signature}`,
      expiresAt: this.world.iso(expiresAt),
    };
  }

  /** Puts a file in storage directly, as the demo's seed does. */
  put(key: string, contentType: string, bytes: Uint8Array): StoredFile {
    const file = { key, contentType, bytes: bytes.slice(), storedAt: this.world.iso() };
    this.objects.set(key, file);
    return file;
  }

  file(key: string): StoredFile | null {
    return this.objects.get(key) ?? null;
  }

  files(): StoredFile[] {
    return [...this.objects.values()];
  }

  /** Answers a request to a storage path: a PUT to a grant, or a GET at a signed address. */
  async handle(request: Request, url: URL): Promise<DemoReply> {
    const key = decodeURIComponent(url.pathname.slice(STORAGE_PATH.length));
    const method = request.method.toUpperCase();
    if (method === "PUT") return this.receive(request, key, url.searchParams.get("upload") ?? "");
    if (method === "GET") return this.serve(key, url.searchParams.get("sig") ?? "");
    return storageRefusal(405, "METHOD_NOT_ALLOWED");
  }

  private async receive(request: Request, key: string, signature: string): Promise<DemoReply> {
    const grant = this.grants.get(signature);
    if (!grant || grant.key !== key || grant.used || this.world.now() >= grant.expiresAt) {
      return storageRefusal(403, "ACCESS_DENIED");
    }
    if (mediaType(request.headers.get("Content-Type")) !== grant.contentType) {
      return storageRefusal(403, "ACCESS_DENIED");
    }
    const bytes = new Uint8Array(await request.arrayBuffer());
    if (bytes.length !== grant.contentLength || bytes.length > STORAGE_MAX_BYTES) {
      return storageRefusal(400, "INCOMPLETE_BODY");
    }
    grant.used = true;
    this.put(grant.key, request.headers.get("Content-Type") ?? grant.contentType, bytes);
    return { status: 200 };
  }

  private serve(key: string, signature: string): DemoReply {
    const address = this.addresses.get(signature);
    const file = this.objects.get(key);
    if (!address || address.key !== key || this.world.now() >= address.expiresAt || !file) {
      return storageRefusal(403, "ACCESS_DENIED");
    }
    return rawReply(200, file.contentType, file.bytes);
  }
}

export function demoStorage(world: DemoWorld): DemoStorage {
  return world.area("storage", (w) => new DemoStorage(w));
}
