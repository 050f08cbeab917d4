package tamo;

import flash.display.Loader;
import flash.display.Sprite;
import flash.events.Event;
import flash.events.IOErrorEvent;
import flash.media.Sound;
import flash.media.SoundChannel;
import flash.net.URLRequest;

/** Pictures and sounds named by the question file, loaded from the data folder. **/
class Media {
    static var channel:SoundChannel;

    /** A sprite that shows the picture at url scaled to fit w × h, centred; onFail runs if it cannot load,
        onShown once it is on the sprite. **/
    public static function picture(url:String, w:Float, h:Float, ?onFail:Void->Void, ?onShown:Void->Void):Sprite {
        var holder = new Sprite();
        var loader = new Loader();
        loader.contentLoaderInfo.addEventListener(Event.COMPLETE, function(_) {
            var pw = loader.contentLoaderInfo.width;
            var ph = loader.contentLoaderInfo.height;
            if (pw <= 0 || ph <= 0) {
                if (onFail != null)
                    onFail();
                return;
            }
            var s = Math.min(w / pw, h / ph);
            loader.scaleX = loader.scaleY = s;
            loader.x = (w - pw * s) / 2;
            loader.y = (h - ph * s) / 2;
            holder.addChild(loader);
            if (onShown != null)
                onShown();
        });
        loader.contentLoaderInfo.addEventListener(IOErrorEvent.IO_ERROR, function(_) {
            if (onFail != null)
                onFail();
        });
        try {
            loader.load(new URLRequest(url));
        } catch (e:Dynamic) {
            if (onFail != null)
                onFail();
        }
        return holder;
    }

    /** Plays the sound at url, stopping the one before; a missing file is silently skipped. **/
    public static function play(url:String):Void {
        stop();
        var sound = new Sound();
        sound.addEventListener(IOErrorEvent.IO_ERROR, function(_) {});
        try {
            sound.load(new URLRequest(url));
            channel = sound.play();
        } catch (e:Dynamic) {
            channel = null;
        }
    }

    public static function stop():Void {
        if (channel != null)
            channel.stop();
        channel = null;
    }
}
