// The outcome of every service call and of most client operations; never thrown.
export interface Failure {
  code: string | null;
  status: number | null;
  fields?: string[];
}

export type Result<T> = { ok: true; value: T } | { ok: false; error: Failure };

export function ok<T>(value: T): Result<T> {
  return { ok: true, value };
}

export function fail<T = never>(
  code: string | null,
  status: number | null,
  fields?: string[],
): Result<T> {
  const error: Failure = { code, status };
  if (fields && fields.length > 0) error.fields = fields;
  return { ok: false, error };
}
