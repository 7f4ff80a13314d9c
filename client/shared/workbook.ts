import { unzipSync, zipSync } from "fflate";
import readXlsxFile from "read-excel-file/universal";

// The reader inflates a large part of a workbook (over 512 KB) in a Web Worker it makes from a
// blob: address. The app's content policy allows no such worker, so such a read never ended.
// Inflated here and handed over stored, every part is read in the page.
function storedCopy(bytes: Uint8Array): ArrayBuffer {
  const parts = unzipSync(bytes, { filter: (file) => /\.(xml|rels)$/.test(file.name) });
  return zipSync(parts, { level: 0 }).slice().buffer;
}

/** Every sheet of an .xlsx workbook, read in the page; throws when the bytes are no workbook. */
export async function readWorkbook(
  bytes: Uint8Array,
): Promise<{ sheet: string; data: unknown[][] }[]> {
  return readXlsxFile(storedCopy(bytes));
}
