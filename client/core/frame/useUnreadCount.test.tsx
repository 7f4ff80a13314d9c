import { act, renderHook } from "@testing-library/react";
import { ok } from "../result";
import type { Result } from "../result";
import { deferred } from "../ui/testing/deferred";
import type { Deferred } from "../ui/testing/deferred";
import type { FrameDeps } from "./deps";
import { useUnreadCount } from "./useUnreadCount";

type Listed = Result<{ notifications: { schoolId: string; readAt: string | null }[] }>;

describe("unread count", () => {
  it("keeps the last count while it reads again after a move", async () => {
    const reads: Deferred<Listed>[] = [];
    const deps = {
      api: {
        notifications: {
          list: () => {
            const next = deferred<Listed>();
            reads.push(next);
            return next.promise;
          },
        },
      },
    } as unknown as Pick<FrameDeps, "api">;
    const { result, rerender } = renderHook(
      ({ route }) => useUnreadCount(deps, "school-1", route, true),
      { initialProps: { route: "home" } },
    );
    expect(result.current).toBe(0);
    const two = [
      { schoolId: "school-1", readAt: null },
      { schoolId: "school-1", readAt: null },
      { schoolId: "school-2", readAt: null },
    ];
    await act(async () => reads[0]!.resolve(ok({ notifications: two })));
    expect(result.current).toBe(2);

    rerender({ route: "tests" });
    expect(reads).toHaveLength(2);
    expect(result.current).toBe(2);
    await act(async () => reads[1]!.resolve(ok({ notifications: two.slice(1) })));
    expect(result.current).toBe(1);
  });
});
