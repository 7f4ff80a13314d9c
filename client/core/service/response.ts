import { isRecord } from "../json";

// Reading a response: a success body by its content type, a failure body as an error envelope.

export const NO_BODY: unique symbol = Symbol("no body");
export type SuccessBody = unknown;

export { isRecord, type JsonRecord } from "../json";

function mediaType(response: Response): string {
  const header = response.headers.get("content-type") ?? "";
  return (header.split(";")[0] ?? "").trim().toLowerCase();
}

function isJsonType(type: string): boolean {
  return type === "application/json" || type.endsWith("+json");
}

// NO_BODY stands for "there is no body object": unparsable JSON, an empty answer that did not
// say it was JSON, or an answer of another type than the text the caller expects.
export async function readSuccessBody(
  response: Response,
  expectedText?: string,
): Promise<SuccessBody> {
  const type = mediaType(response);
  try {
    if (expectedText !== undefined) return type === expectedText ? await response.text() : NO_BODY;
    if (isJsonType(type)) {
      if (response.status === 204 || response.headers.get("content-length") === "0") return {};
      const text = await response.text();
      return text === "" ? {} : (JSON.parse(text) as unknown);
    }
    if (type.startsWith("text/")) return await response.text();
    if (/^(application|audio|image|video)\//.test(type)) return await response.blob();
    return response.body ?? NO_BODY;
  } catch {
    return NO_BODY;
  }
}

export interface Envelope {
  code: string;
  fields: string[];
}

export async function readEnvelope(response: Response): Promise<Envelope> {
  let parsed: unknown;
  try {
    const text = await response.text();
    parsed = JSON.parse(text) as unknown;
  } catch {
    parsed = undefined;
  }
  const error = isRecord(parsed) ? parsed.error : undefined;
  if (!isRecord(error) || typeof error.code !== "string") {
    return { code: "INTERNAL_ERROR", fields: [] };
  }
  const details = error.details;
  const fields = isRecord(details) && Array.isArray(details.fields) ? details.fields : [];
  return {
    code: error.code,
    fields: fields.filter((field): field is string => typeof field === "string"),
  };
}
