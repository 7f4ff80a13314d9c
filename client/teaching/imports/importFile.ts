import { IMPORT_MAX_BYTES } from "../../core/service/catalogue/teacherImports";
import { fail, ok, type Result } from "../../core/result";
import { decodeUtf8, withoutBom } from "../../core/utf8";

export type FileKind = "xlsx" | "csv" | "json";

export { IMPORT_MAX_BYTES as MAX_IMPORT_BYTES };

const kinds: Readonly<Record<string, { fileKind: FileKind; contentType: string }>> = {
  xlsx: {
    fileKind: "xlsx",
    contentType: "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
  },
  csv: { fileKind: "csv", contentType: "text/csv" },
  json: { fileKind: "json", contentType: "application/json" },
};

/** The kind of an import file by the text after its last dot, in any letter case. */
export function kindOf(name: string): { fileKind: FileKind; contentType: string } | null {
  const dot = name.lastIndexOf(".");
  if (dot < 0) return null;
  const extension = name.slice(dot + 1).toLowerCase();
  return Object.prototype.hasOwnProperty.call(kinds, extension) ? kinds[extension]! : null;
}

export type FileProblem = "empty" | "unsupported" | "too_large";

/** The first thing wrong with a chosen file, checked before anything is read or sent. */
export function fileProblem(file: { name: string; size: number }): FileProblem | null {
  if (file.size <= 0) return "empty";
  if (kindOf(file.name) === null) return "unsupported";
  if (file.size > IMPORT_MAX_BYTES) return "too_large";
  return null;
}

export interface PreparedFile {
  fileKind: FileKind;
  contentType: string;
  bytes: Uint8Array<ArrayBuffer>;
}

/**
 * The bytes to upload. Text files must be UTF-8 (a leading byte-order mark is dropped, so the
 * size sent is the size of what follows it); spreadsheets go as they are.
 */
export async function prepareFile(file: Blob & { name: string }): Promise<Result<PreparedFile>> {
  const problem = fileProblem(file);
  const kind = kindOf(file.name);
  if (problem !== null || kind === null) return fail("VALIDATION_FAILED", null);
  let bytes: Uint8Array<ArrayBuffer>;
  try {
    bytes = new Uint8Array(await file.arrayBuffer());
  } catch {
    return fail("INTERNAL_ERROR", null);
  }
  if (kind.fileKind !== "xlsx") {
    const read = decodeUtf8(bytes);
    if (!read.ok) return read;
    bytes = withoutBom(bytes);
  }
  if (bytes.length === 0) return fail("FILE_TOO_LARGE", null);
  return ok({ ...kind, bytes });
}
