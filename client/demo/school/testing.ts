import {
  createApi,
  createMedia,
  createUploader,
  createWorkspace,
  type ServiceConfig,
} from "../../core/service";
import { createDemoHandler } from "../handler";
import { DEMO_BASE_URL } from "../index";
import { createDemoWorld } from "../world/create";

/**
 * A fresh demo school with the whole facade (api, workspace, media with the uploader) speaking
 * for whichever account `as` names; uploads and images go to the same demo service.
 */
export function demoFacades(options: { now?: () => number } = {}) {
  const world = createDemoWorld(options.now ? { now: options.now } : {});
  const handler = createDemoHandler(world, { accountOf: (token) => token });
  const fetch = async (input: RequestInfo | URL, init?: RequestInit) =>
    handler(new Request(input, init));
  const as = (appUserId: string) => {
    const config: ServiceConfig = {
      baseUrl: DEMO_BASE_URL,
      tokens: { getToken: async () => appUserId },
      app: { platform: "linux", version: "1.0.0" },
      fetch,
      onUpdateRequired: () => undefined,
      onUnauthenticated: () => undefined,
    };
    return {
      api: createApi(config),
      workspace: createWorkspace(config),
      media: createMedia(config, createUploader(fetch)),
    };
  };
  return {
    world,
    fetch,
    as,
    admin: as("usr_adm_1"),
    teacher: as("usr_tch_1"),
    student: as("usr_stu_1"),
  };
}

export const SCHOOL = "sch_demo";

/** A real PNG of the given size, one colour, made without an imaging library. */
export async function pngOf(width: number, height: number): Promise<Uint8Array> {
  const { deflateSync } = await import("node:zlib");
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (bytes: Uint8Array) => {
    let c = 0xffffffff;
    for (const b of bytes) c = crcTable[(c ^ b) & 0xff]! ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type: string, body: Uint8Array) => {
    const out = new Uint8Array(12 + body.length);
    const view = new DataView(out.buffer);
    view.setUint32(0, body.length);
    out.set(new TextEncoder().encode(type), 4);
    out.set(body, 8);
    view.setUint32(8 + body.length, crc(out.subarray(4, 8 + body.length)));
    return out;
  };
  const header = new Uint8Array(13);
  const hv = new DataView(header.buffer);
  hv.setUint32(0, width);
  hv.setUint32(4, height);
  header.set([8, 2, 0, 0, 0], 8);
  const raw = new Uint8Array(height * (1 + width * 3));
  for (let y = 0; y < height; y += 1) {
    for (let x = 0; x < width; x += 1) raw.set([0xd4, 0x6a, 0x1a], y * (1 + width * 3) + 1 + x * 3);
  }
  const parts = [
    new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", new Uint8Array(deflateSync(raw))),
    chunk("IEND", new Uint8Array(0)),
  ];
  const png = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const p of parts) {
    png.set(p, at);
    at += p.length;
  }
  return png;
}
