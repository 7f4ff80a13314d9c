import { useMemo } from "react";
import { useAppDeps } from "../../core/boot/ServicesProvider";
import { useMember } from "../../core/frame/member";
import type { ScreenTable } from "../../core/frame/RouteScreen";
import type { VideosDeps } from "./deps";
import { VideosScreen } from "./VideosScreen";

function VideosRoute() {
  const app = useAppDeps();
  const member = useMember();
  const deps = useMemo<VideosDeps>(
    () => ({
      schoolId: member.schoolId,
      media: app.media,
      images: app.images,
      connectivity: app.connectivity,
      videos: app.videos,
      now: app.now,
    }),
    [app, member],
  );
  return <VideosScreen deps={deps} />;
}

/** The `videos` route for the frame's student table. */
export const videosRouteScreens: ScreenTable = { videos: VideosRoute };
