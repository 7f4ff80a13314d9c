// Checked by the type check, never run: each `@ts-expect-error` line must fail to compile, so a
// misspelt route, a missing or mistyped parameter, or a screen reading a parameter its route
// does not declare, breaks the build.
import { expectTypeOf } from "vitest";
import type { ScreenPropsOf } from "../core/frame/registry";
import { routeNamed } from "../core/frame/routes";
import type { KnownRoute, Navigate, PlainRouteName, RouteName } from "../core/frame/routes";

declare const navigate: Navigate;

navigate({ name: "ledger", params: { assignmentId: "a1" } });
navigate({ name: "grading", params: { assignmentId: "a1" } });
navigate({ name: "tests" });

// @ts-expect-error a route no role has
navigate({ name: "ledgr", params: { assignmentId: "a1" } });
// @ts-expect-error a required parameter missing
navigate({ name: "ledger" });
// @ts-expect-error a parameter misspelt
navigate({ name: "ledger", params: { assignmentID: "a1" } });
// @ts-expect-error a parameter of the wrong kind
navigate({ name: "exam", params: { attemptId: "t1", examMode: "yes" } });
// @ts-expect-error a link names only a route that needs no parameter
routeNamed("ledger");

declare const props: ScreenPropsOf<"gradeAttempt">;
expectTypeOf(props.route.params.membershipId).toEqualTypeOf<string>();
expectTypeOf(props.route.params.title).toEqualTypeOf<string | undefined>();
// @ts-expect-error the grading screen's route declares no such parameter
void props.route.params.attemptId;

expectTypeOf<"ledger">().toExtend<RouteName>();
expectTypeOf<"home">().toExtend<PlainRouteName>();
expectTypeOf<KnownRoute<"receipt">["params"]["attemptId"]>().toEqualTypeOf<string>();
expectTypeOf<KnownRoute<"receipt">["params"]["purpose"]>().toEqualTypeOf<string | undefined>();
