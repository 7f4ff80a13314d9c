import { fail, ok, type Result } from "./result";

const BOM = [0xef, 0xbb, 0xbf];

/** The bytes after a leading UTF-8 byte-order mark; the same bytes when there is none. */
export function withoutBom<T extends ArrayBufferLike>(bytes: Uint8Array<T>): Uint8Array<T> {
  return BOM.every((b, i) => bytes[i] === b) ? bytes.subarray(BOM.length) : bytes;
}

/**
 * The text of a file's bytes, read as UTF-8 without its byte-order mark. Bytes that are not
 * UTF-8 fail as FILE_ENCODING_INVALID rather than turning into replacement characters.
 */
export function decodeUtf8(bytes: Uint8Array): Result<string> {
  try {
    return ok(new TextDecoder("utf-8", { fatal: true, ignoreBOM: true }).decode(withoutBom(bytes)));
  } catch {
    return fail("FILE_ENCODING_INVALID", null);
  }
}
