import { fail, type Result } from "../result";
import type { ServiceConfig } from "./config";
import type { Mapping } from "./mapping";
import { perform, type Method } from "./perform";
import type { Query } from "./request";

type AnyFunction = (...args: never) => unknown;
type NamedArgs = Record<string, unknown>;
// A name for each positional argument; mapping over a type parameter keeps the tuple's shape.
type ArgNames<P> = { readonly [K in keyof P]: string };

// Members picked by name, either straight from the positional arguments or from one record
// argument.
export type Picked =
  readonly string[] | { readonly from: string; readonly members: readonly string[] };

// One service operation, declared as data. `args` names the positional arguments; a `{name}` in
// the path is filled from the argument of that name. `F` is the typed signature screens call.
export interface OperationEntry<F extends AnyFunction> {
  readonly method: Method;
  readonly path: string;
  readonly args: ArgNames<Parameters<F>>;
  readonly query?: Picked;
  // The name of a record argument sent whole, members picked by name, or a shaping function for
  // the rare body that is not a plain pick.
  readonly body?: string | Picked | ((args: NamedArgs) => unknown);
  readonly headers?: Record<string, string>;
  // Headers taken from arguments (header name to argument name); an absent or empty value sends
  // no header.
  readonly headerArgs?: Readonly<Record<string, string>>;
  readonly value: Mapping<ReturnType<F>>;
  readonly signature?: F;
}

export function op<F extends AnyFunction>(entry: OperationEntry<F>): OperationEntry<F> {
  return entry;
}

export type OperationGroup = Record<string, OperationEntry<AnyFunction>>;

export type BoundOperation<E> =
  E extends OperationEntry<infer F>
    ? (...args: Parameters<F>) => Promise<Result<Awaited<ReturnType<F>>>>
    : never;

export type BoundGroup<G> = { readonly [K in keyof G]: BoundOperation<G[K]> };

function pick(picked: Picked, args: NamedArgs): NamedArgs | undefined {
  if (Array.isArray(picked)) {
    const names = picked as readonly string[];
    return Object.fromEntries(names.map((name) => [name, args[name]]));
  }
  const { from, members } = picked as { from: string; members: readonly string[] };
  const source = args[from];
  if (typeof source !== "object" || source === null) return undefined;
  const record = source as NamedArgs;
  return Object.fromEntries(
    members.filter((name) => name in record).map((name) => [name, record[name]]),
  );
}

// Optional query members count as not given when empty, so "no filter" sends no query at all.
function queryOf(picked: Picked | undefined, args: NamedArgs): Query | undefined {
  const members = picked && pick(picked, args);
  if (!members) return undefined;
  return Object.fromEntries(
    Object.entries(members).filter(
      ([, value]) => value !== "" && value !== undefined && value !== null,
    ),
  ) as Query;
}

function bodyOf(spec: OperationEntry<AnyFunction>["body"], args: NamedArgs): unknown {
  if (spec === undefined) return undefined;
  if (typeof spec === "string") return args[spec] ?? undefined;
  if (typeof spec === "function") return spec(args);
  return pick(spec, args);
}

function headersOf(
  entry: OperationEntry<AnyFunction>,
  args: NamedArgs,
): Record<string, string> | undefined {
  if (!entry.headerArgs) return entry.headers;
  const headers = { ...entry.headers };
  for (const [name, arg] of Object.entries(entry.headerArgs)) {
    const value = args[arg];
    if (typeof value === "string" && value !== "") headers[name] = value;
  }
  return headers;
}

export function bindOperation<F extends AnyFunction>(
  config: ServiceConfig,
  entry: OperationEntry<F>,
): BoundOperation<OperationEntry<F>> {
  const names = entry.args as readonly string[];
  const call = (...values: unknown[]) => {
    const args: NamedArgs = Object.fromEntries(names.map((name, i) => [name, values[i]]));
    let body: unknown;
    try {
      body = bodyOf(entry.body, args);
    } catch {
      return Promise.resolve(fail<Awaited<ReturnType<F>>>("INTERNAL_ERROR", null));
    }
    return perform(
      config,
      {
        method: entry.method,
        path: entry.path,
        params: args,
        query: queryOf(entry.query, args),
        body,
        headers: headersOf(entry, args),
      },
      entry.value,
    );
  };
  return call as BoundOperation<OperationEntry<F>>;
}

export function bindGroup<G extends OperationGroup>(
  config: ServiceConfig,
  group: G,
): BoundGroup<G> {
  const bound = Object.fromEntries(
    Object.entries(group).map(([name, entry]) => [name, bindOperation(config, entry)]),
  );
  return bound as BoundGroup<G>;
}
